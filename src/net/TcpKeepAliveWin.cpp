#include "TcpKeepAlive.h"

#include <winsock2.h>
#include <mstcpip.h>

bool TcpKeepAlive::apply(qintptr descriptor, bool on, int idleSeconds, int intervalSeconds)
{
    const SOCKET socket = SOCKET(descriptor);
    // SO_KEEPALIVE first, so the option reads back as on; the times go in
    // with SIO_KEEPALIVE_VALS, in milliseconds.
    const BOOL flag = on ? TRUE : FALSE;
    bool ok = ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char *>(&flag), sizeof flag) == 0;
    tcp_keepalive values = {};
    values.onoff = on ? 1 : 0;
    values.keepalivetime = ULONG(idleSeconds) * 1000;
    values.keepaliveinterval = ULONG(intervalSeconds) * 1000;
    DWORD returned = 0;
    ok &= ::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0;
    return ok;
}
