// The headless display: logs each call, fails the chosen step, and presents without waiting.
#include "headless/headless_platform.h"

#include <string>

#include "platform/error.h"

namespace platform {

namespace {

// The system-level operation behind each step, so that an injected failure reads like a real one.
const char* OperationOf(DisplayStep step) {
  switch (step) {
    case DisplayStep::Connect: return "DirectDrawCreate";
    case DisplayStep::SetExclusive: return "SetCooperativeLevel";
    case DisplayStep::SetMode: return "SetDisplayMode";
    case DisplayStep::CreatePrimary: return "CreateSurface";
    case DisplayStep::AttachBackBuffer: return "GetAttachedSurface";
    case DisplayStep::RestoreMode: return "RestoreDisplayMode";
    case DisplayStep::SetNormal: return "SetCooperativeLevel (normal)";
    case DisplayStep::None: break;
  }
  return "display";
}

std::string Size(int width, int height) { return std::to_string(width) + "," + std::to_string(height); }

}  // namespace

void HeadlessDisplay::Step(DisplayStep step, const std::string& call) {
  calls_.push_back(call);
  if (failAt_ != DisplayStep::None && failAt_ == step) {
    throw PlatformError(std::string(OperationOf(step)) + " failed (injected)");
  }
}

void HeadlessDisplay::Connect() { Step(DisplayStep::Connect, "Connect"); }

void HeadlessDisplay::SetExclusive(bool exclusive) {
  Step(exclusive ? DisplayStep::SetExclusive : DisplayStep::SetNormal,
       exclusive ? "SetExclusive(1)" : "SetExclusive(0)");
}

void HeadlessDisplay::SetMode(int width, int height) {
  Step(DisplayStep::SetMode, "SetMode(" + Size(width, height) + ")");
}

void HeadlessDisplay::RestoreMode() { Step(DisplayStep::RestoreMode, "RestoreMode"); }

void HeadlessDisplay::CreatePrimary(int width, int height) {
  Step(DisplayStep::CreatePrimary, "CreatePrimary(" + Size(width, height) + ")");
}

void HeadlessDisplay::AttachBackBuffer() { Step(DisplayStep::AttachBackBuffer, "AttachBackBuffer"); }

void HeadlessDisplay::Present(const PresentedFrame& /*frame*/) {
  // Presents are counted, not logged: a long run would otherwise grow the log without bound.
  ++flips_;
  clock_.AdvanceFrame();
  // Input scripted for this flip, or for an earlier frame that has no flip of its own, arrives now
  // and waits for the next message processing.
  while (!script_.empty() && script_.begin()->first <= flips_) {
    for (const InputEvent& event : script_.begin()->second) input_.Push(event);
    script_.erase(script_.begin());
  }
}

}  // namespace platform
