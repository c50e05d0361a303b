/* For a korvel build that does not write KORVEL_FLIP_LOG itself (an older build): preloaded into it,
 * notes the wall-clock time of every renderer present that follows a texture update, which is how
 * such a build flipped, one line each in KORVEL_PROBE_LOG, as KORVEL_FLIP_LOG's lines are written.
 * Built and preloaded by scripts/measure-program.sh and scripts/measure-desktops.sh. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int updated;
static int out = -1;

int SDL_UpdateTexture(void* texture, const void* rect, const void* pixels, int pitch) {
  static int (*real)(void*, const void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateTexture");
  updated = 1;
  return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (!updated) return;
  updated = 0;
  if (out < 0) {
    const char* path = getenv("KORVEL_PROBE_LOG");
    if (!path) return;
    out = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0) return;
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char line[48];
  int n = snprintf(line, sizeof line, "%lld.%09ld -\n", (long long)now.tv_sec, now.tv_nsec);
  if (write(out, line, (size_t)n) < 0) {
    /* a lost line only shortens the record */
  }
}
