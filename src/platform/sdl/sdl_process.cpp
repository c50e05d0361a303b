// Ending the process: the optional flip statistics line, the window closed, the streams flushed, _exit.
#include "sdl/sdl_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "present/flip_statistics.h"

namespace platform {

namespace {

// Threads get a stack of the size of the main thread's limit by default: under `ulimit -s 64` that
// is 64 KB, far too little for fontconfig's parser or the GL driver's threads.
constexpr std::size_t kThreadStackBytes = 8u << 20;
// The main thread's deepest calls are in the X and GL libraries; 32 KB is known to suffice, with twice
// that for other drivers and locales.
constexpr rlim_t kMainStackBytes = 64u << 10;

// Raises the soft limit of `resource` to `needed` where it is lower and the hard limit allows it.
// False when it stays lower, with the soft limit found in `had`; true when it is enough now, or
// cannot be read.
bool RaiseSoftLimit(decltype(RLIMIT_STACK) resource, rlim_t needed, rlim_t& had) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) {
    return true;
  }
  had = limit.rlim_cur;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
    limit.rlim_cur = needed;
    if (setrlimit(resource, &limit) == 0) return true;
  }
  return false;
}

// Below kMainStackBytes the soft limit is raised where the hard limit allows; where it does not, the
// run ends with a line saying so rather than overflowing somewhere inside a library.
void EnsureMainStack() {
  rlim_t had = 0;
  if (RaiseSoftLimit(RLIMIT_STACK, kMainStackBytes, had)) return;
  std::fprintf(stderr, "korvel: the stack size limit (ulimit -s) is %llu KB; the program needs %llu KB\n",
               static_cast<unsigned long long>(had >> 10), static_cast<unsigned long long>(kMainStackBytes >> 10));
  std::fflush(stderr);
  _exit(1);
}

// A run holds about ten descriptors at once (the X connection, SDL's, fontconfig's and the fonts'
// files), opened from several threads; short of them, which library fails first and what it says is
// a race. Below kDescriptors the soft limit is raised where the hard limit allows; where it does not,
// the run ends at once with a line naming the cause.
constexpr rlim_t kDescriptors = 16;

void EnsureDescriptors() {
  rlim_t had = 0;
  if (RaiseSoftLimit(RLIMIT_NOFILE, kDescriptors, had)) return;
  std::fprintf(stderr, "korvel: the open-file limit (ulimit -n) is %llu; the program needs %llu: %s\n",
               static_cast<unsigned long long>(had), static_cast<unsigned long long>(kDescriptors),
               std::strerror(EMFILE));
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void PrepareProcess() {
  // In order: open() takes the lowest free number, so each /dev/null lands on the one closed.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > 2) close(opened);  // cannot happen while the numbers below fd are in use
  }
  // Writes to a pipe with no reader then fail with EPIPE instead; the X connection reports a lost
  // server through its own error handler either way.
  signal(SIGPIPE, SIG_IGN);
}

void EnsureResourceLimits() {
  EnsureMainStack();
  EnsureDescriptors();

  pthread_attr_t defaults;
  if (pthread_getattr_default_np(&defaults) == 0) {
    std::size_t stack = 0;
    if (pthread_attr_getstacksize(&defaults, &stack) == 0 && stack < kThreadStackBytes &&
        pthread_attr_setstacksize(&defaults, kThreadStackBytes) == 0) {
      pthread_setattr_default_np(&defaults);
    }
    pthread_attr_destroy(&defaults);
  }
}

void SdlTerminator::Terminate(int status) {
  // One line with the number of flips, their rate and the spread of the flip intervals.
  if (flipStatistics_) {
    const std::string line = FormatFlipSummary(display_.Statistics().Summarise(), display_.Pacer().MissedTicks());
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  display_.LeaveForExit();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // At once: no static destructors and no atexit handlers run after the surfaces are gone.
  _exit(status);
}

}  // namespace platform
