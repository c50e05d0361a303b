// The window's messages become neutral input events at this one edge, and wait in order until polled.
#include <windows.h>

#include "win32/win32_platform.h"

namespace platform {

std::atomic<bool> Win32Input::consoleClose{false};

Win32Input::Win32Input(Win32Display& display) : display_(display) { display_.SetMessageSink(this); }

Win32Input::~Win32Input() { display_.SetMessageSink(nullptr); }

bool Win32Input::PollEvent(InputEvent& event) {
  Pump();
  return queue_.Pop(event);
}

bool Win32Input::CloseRequested() {
  TakeConsoleClose();
  return closeRequested_;
}

void Win32Input::TakeConsoleClose() {
  if (consoleClose.load() && !closeRequested_) {
    closeRequested_ = true;
    queue_.Push(InputEvent{InputEvent::Kind::Close});
  }
}

void Win32Input::Pump() {
  TakeConsoleClose();
  if (!display_.Connected()) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (togglePending_) {
    togglePending_ = false;
    display_.ToggleFullScreen();
  }
}

bool Win32Input::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case WM_CLOSE:
      // The window stays until the program ends: the close is the program's to carry out.
      if (!closeRequested_) {
        closeRequested_ = true;
        queue_.Push(InputEvent{InputEvent::Kind::Close});
      }
      return true;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN && (lParam & (1 << 29)) != 0) {
        // Alt+Enter belongs to the platform: the program never sees it. Held, it does not repeat.
        if ((lParam & (1 << 30)) == 0) togglePending_ = !togglePending_;
        return true;
      }
      return false;
    case WM_SYSCHAR:
      // The Alt+Enter character: taken, or Windows would sound the menu's "no such key" beep.
      return wParam == VK_RETURN;
    case WM_CHAR: {
      // Held keys repeat, as they do for a window's key-press handler. Characters beyond 16 bits
      // come as two halves, which no handler of the program knows what to do with.
      const int code = static_cast<int>(wParam);
      if (code > 0 && code < 0xD800) queue_.Push(InputEvent{InputEvent::Kind::Key, code});
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
      // A press or release in the black bars is over no window of the program: it is dropped.
      const int x = static_cast<short>(LOWORD(lParam));
      const int y = static_cast<short>(HIWORD(lParam));
      if (message != WM_LBUTTONUP) lastClicks_ = message == WM_LBUTTONDBLCLK ? 2 : 1;
      const std::optional<VirtualPoint> point = display_.MapClientPoint(x, y);
      if (!point) return true;
      InputEvent input;
      input.kind = message == WM_LBUTTONUP ? InputEvent::Kind::ButtonUp : InputEvent::Kind::ButtonDown;
      input.x = point->x;
      input.y = point->y;
      input.clicks = lastClicks_;
      queue_.Push(input);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
