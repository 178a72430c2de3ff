/*
 * Sets keep-alive and its two times, in seconds, through three socket options.
 */
#include "TcpKeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

bool TcpKeepAlive::apply(qintptr descriptor, bool on, int idleSeconds, int intervalSeconds)
{
    const int fd = int(descriptor);
    const int flag = on ? 1 : 0;
    bool ok = ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &flag, sizeof flag) == 0;
    // Since &= does not short-circuit, the times are set even after a failure, and also when on is
    // false.
    ok &= ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0;
    ok &= ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) == 0;
    return ok;
}
