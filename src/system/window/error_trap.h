// The failure line of a trapped error: what the user reads on the error stream when a run fails.
#pragma once

#include <ostream>
#include <string>

// Writes "korvel: <what>" as exactly one line, whatever line breaks `what` holds.
inline void WriteFailureLine(std::ostream& errors, std::string what) {
  for (char& c : what) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  errors << "korvel: " << what << '\n';
  errors.flush();
}
