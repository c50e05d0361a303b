// The POSIX file calls' flags as the shared file code uses them, on Linux and on Windows' C runtime.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
// Windows' files are never FIFOs or sockets, so there is no non-blocking open to ask for and no
// blocking mode to restore after it; close-on-exec is Windows' "not inherited by child processes".
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) ((void)(mode), 0)
#endif
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
inline int fcntl(int, int, ...) { return 0; }
#endif
#endif
