#pragma once
// Keep-alive on a connected TCP socket, the one socket option Qt cannot set
// with its idle time and probe interval. One implementation per platform.

#include <QtGlobal>

class TcpKeepAlive
{
public:
    // descriptor: QAbstractSocket::socketDescriptor(). Times in whole
    // seconds, at least one. True when every option took.
    static bool apply(qintptr descriptor, bool on, int idleSeconds, int intervalSeconds);
};
