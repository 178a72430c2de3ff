#pragma once
// The system's table of link addresses, emptied before a device's web page
// opens: a device that just took the address of another (or a new address)
// is then reached at once instead of after the stale entry times out. One
// implementation per platform.

class Shell;

class ArpCache
{
public:
    // Never waits and never fails the caller: without the rights it needs
    // the table stays as it is and the page opens all the same.
    static void flush(Shell &shell);
};
