/* The floor a 60 Hz SDL program costs here: a window covering the monitor, its X11 shared-memory
   surface, 100 x 100 pixels changed and sent each frame, an absolute 60 Hz sleep. It writes the same
   flip log as korvel (KORVEL_FLIP_LOG) and ends at the space bar, so that scripts/measure-program.sh
   measures it in korvel's place:
     cc -O2 -o /tmp/floor scripts/floor_program.c $(sdl2-config --cflags --libs)
     scripts/measure-program.sh build /tmp/floor */
#include <SDL.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long Now(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(void) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect bounds;
  SDL_GetDisplayBounds(0, &bounds);
  SDL_Window *window = SDL_CreateWindow("Korvel", bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS);
  SDL_Surface *surface = window ? SDL_GetWindowSurface(window) : NULL;
  if (surface == NULL) {
    fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  const char *path = getenv("KORVEL_FLIP_LOG");
  const int log = path != NULL && *path != '\0' ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  const long long period = 1000000000LL / 60;
  long long deadline = Now(CLOCK_MONOTONIC);
  /* The flip log's lines go out half a second at a time, the first and the last at once, as korvel
     writes them: a write a frame would cost about as much as the frame itself. */
  char lines[30 * 64];
  size_t held = 0;
  int heldLines = 0;
  for (unsigned frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_SPACE)) {
        if (log >= 0 && held > 0 && write(log, lines, held) < 0) {
          /* a lost batch only shortens the record */
        }
        SDL_Quit();
        return 0;
      }
    }
    SDL_Rect changed = {(int)(frame * 7 % (unsigned)(surface->w - 100)), surface->h / 2 - 50, 100, 100};
    SDL_FillRect(surface, &changed, SDL_MapRGB(surface->format, frame & 255, 128, 255 - (frame & 255)));
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
    if (log >= 0) {
      const long long wall = Now(CLOCK_REALTIME);
      held += (size_t)snprintf(lines + held, sizeof lines - held, "%lld.%09lld - 1\n", wall / 1000000000LL,
                               wall % 1000000000LL);
      if (frame == 0 || ++heldLines >= 30) {
        if (write(log, lines, held) < 0) {
          /* a lost batch only shortens the record */
        }
        held = 0;
        heldLines = 0;
      }
    }
    deadline += period;
    struct timespec wake = {(time_t)(deadline / 1000000000LL), (long)(deadline % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) != 0) {
    }
  }
}
