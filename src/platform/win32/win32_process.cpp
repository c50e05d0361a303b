// The process around the Win32 back-end: its console or the lack of one, the command line, the
// clock and the end of the run.
#include <windows.h>
#include <shellapi.h>
#include <unistd.h>  // _exit

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "win32/wide_path.h"
#include "win32/win32_platform.h"

namespace platform {
namespace {

// Where standard error goes nowhere (korvel started from Explorer), what the program writes there
// is kept here and shown in a message box if the run ends with an error.
std::stringstream& KeptErrors() {
  static std::stringstream kept;
  return kept;
}
bool errorsKept = false;

bool Usable(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

BOOL WINAPI OnConsoleControl(DWORD control) {
  Win32Input::consoleClose.store(true);
  if (control == CTRL_CLOSE_EVENT || control == CTRL_LOGOFF_EVENT || control == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process once this returns: the main loop gets the few seconds it allows to
    // see the request at its next flip and end the run itself.
    Sleep(4000);
  }
  return TRUE;
}

}  // namespace

void PrepareWin32Process() {
  // A program of the Windows subsystem gets no console of its own. Started from one (cmd.exe,
  // PowerShell), it writes to that one; with its output sent to a file or pipe, there; otherwise
  // nowhere, and an error is shown in a message box instead.
  const bool hadOutput = Usable(STD_OUTPUT_HANDLE);
  const bool hadErrors = Usable(STD_ERROR_HANDLE);
  if ((!hadOutput || !hadErrors) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!hadOutput && std::freopen("CONOUT$", "w", stdout) != nullptr) std::cout.clear();
    if (!hadErrors && std::freopen("CONOUT$", "w", stderr) != nullptr) std::cerr.clear();
  }
  if (!Usable(STD_ERROR_HANDLE)) {
    errorsKept = true;
    std::cerr.rdbuf(KeptErrors().rdbuf());
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ShowKeptErrors(int status) {
  if (!errorsKept || status == 0) return;
  std::string text = KeptErrors().str();
  if (text.empty()) text = "korvel ended with status " + std::to_string(status);
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Korvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::vector<std::string> Utf8Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

std::uint32_t Win32Clock::GetTickCount() { return static_cast<std::uint32_t>(::GetTickCount64()); }

void Win32Terminator::Terminate(int status) {
  if (atEnd) {
    // Once: a report that fails and ends the run again must not come back here.
    const std::function<void()> report = std::move(atEnd);
    atEnd = nullptr;
    try {
      report();
    } catch (const std::exception& error) {
      std::cerr << "korvel: " << error.what() << '\n';
    }
  }
  // One line with the number of flips, their rate and the spread of the flip intervals.
  if (flipStatistics_) {
    std::cerr << FormatFlipSummary(display_.Statistics().Summarise(), display_.Pacer().MissedTicks()) << '\n';
  }
  display_.Close();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ShowKeptErrors(status);
  // At once: no static destructors and no atexit handlers run after the surfaces are gone.
  _exit(status);
}

Win32Platform::Win32Platform(const Win32DisplayOptions& displayOptions, const RunDiagnostics& diagnostics)
    : display(displayOptions),
      terminator(display, diagnostics.flipStatistics),
      platform_{display, clock, random, input, terminator, window, nullptr, diagnostics.checkDamage} {}

}  // namespace platform
