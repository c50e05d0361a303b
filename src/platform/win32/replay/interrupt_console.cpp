// The replay's stop requests on Windows: Ctrl+C, Ctrl+Break and the console closing come to a
// console control handler, which only notes them; the flip that follows acts on them as on Linux.
#include "replay/interrupt.h"

#include <windows.h>

#include <csignal>

namespace replay {
namespace {

volatile LONG interruptSignal = 0;

BOOL WINAPI NoteControl(DWORD control) {
  // Ctrl+C is the interrupt; the others ask the program to end, as SIGTERM does.
  InterlockedExchange(&interruptSignal, control == CTRL_C_EVENT ? SIGINT : SIGTERM);
  // The console's close and the session's end do not wait long for the process: the next flip
  // comes within a frame, well inside Windows' few seconds.
  return TRUE;
}

}  // namespace

// Windows has no file size signal: a write past a quota fails and is reported like any other.
void InstallInterruptHandlers() { SetConsoleCtrlHandler(NoteControl, TRUE); }

int InterruptSignal() { return static_cast<int>(interruptSignal); }

}  // namespace replay
