// The error trap of the four trapping procedures: one line on the error stream, then the one way out.
#pragma once

#include <exception>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "shell/korvel_order.h"

// Writes "korvel: <what>" as exactly one line, whatever line breaks `what` holds.
inline void WriteFailureLine(std::ostream& errors, std::string what) {
  for (char& c : what) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  errors << "korvel: " << what << '\n';
  errors.flush();
}

// Any standard exception raised inside `body` (PlatformError included) abandons the rest of it,
// writes one line "korvel: <what failed and why>" and ends the run through RestoreWindowsGUI with
// status 1. The headless ProcessExit derives from nothing, so an ending run passes straight through.
template <typename Body>
void Korvel_Order::Trapped(const char* procedure, Body&& body) {
  std::string line;
  try {
    body();
    return;
  } catch (const platform::PlatformError& error) {
    // The platform's messages already name the operation or file and the reason.
    line = error.what();
  } catch (const std::exception& error) {
    line = std::string(procedure) + ": " + error.what();
  }
  WriteFailureLine(errors_, line);
  RestoreWindowsGUI(1);
}
