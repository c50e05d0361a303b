// The replay's signal handlers: they only note the signal; the flip that follows acts on it.
#include "replay/interrupt.h"

#include <signal.h>

#include <initializer_list>

namespace replay {
namespace {

volatile sig_atomic_t interruptSignal = 0;

void NoteSignal(int signal) { interruptSignal = signal; }

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

int InterruptSignal() { return interruptSignal; }

}  // namespace replay
