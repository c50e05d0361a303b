// Linux's process controls, of which the shared pacing code asks only for a finer timer slack.
// Windows has no timer slack to set: the call reports itself unsupported, and the Win32 display
// waits on its own high-resolution timer instead.
#pragma once

#define PR_SET_TIMERSLACK 29

inline int prctl(int, unsigned long, unsigned long, unsigned long, unsigned long) { return -1; }
