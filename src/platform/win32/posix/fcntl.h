// The open() flags that the shared file code asks for and Windows' C runtime spells otherwise or
// lacks. Non-blocking opens guard against FIFOs, which Windows' files never are; close-on-exec is
// Windows' "not inherited by child processes".
#pragma once
#include_next <fcntl.h>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif

// With no non-blocking mode there is no flag to take back off: the file-status calls change nothing.
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
inline int fcntl(int, int, ...) { return 0; }
#endif
