// A display mode made on an X server's output for a test: Xvfb has only its starting size, at no
// refresh rate. Include after GoogleTest (Xlib's headers define None and Bool as macros).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace desktop {

// Adds a mode of width x height at exactly 60 Hz, named `name`, to `output` and returns it. The
// server drops it when the connection that made it closes.
inline RRMode AddSixtyHertzMode(Display* display, Window root, RROutput output, int width, int height,
                                const std::string& name) {
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned>(width);
  mode.height = static_cast<unsigned>(height);
  mode.hSyncStart = mode.width + 24;
  mode.hSyncEnd = mode.width + 80;
  mode.hTotal = mode.width + 160;
  mode.vSyncStart = mode.height + 3;
  mode.vSyncEnd = mode.height + 7;
  mode.vTotal = mode.height + 20;
  mode.dotClock = static_cast<unsigned long>(mode.hTotal) * mode.vTotal * 60;
  mode.name = const_cast<char*>(name.c_str());
  mode.nameLength = static_cast<unsigned>(name.size());
  const RRMode id = XRRCreateMode(display, root, &mode);
  XRRAddOutputMode(display, output, id);
  return id;
}

}  // namespace desktop
