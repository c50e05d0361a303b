// Windows' files are never sockets.
#pragma once
#include_next <sys/stat.h>

#ifndef S_ISSOCK
#define S_ISSOCK(mode) ((void)(mode), 0)
#endif
