// The Win32 display: the window, the monitors, GDI presentation of the scaled frame, and the pacing.
#include <windows.h>
#include <dwmapi.h>
#include <timeapi.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "soft/display_mode.h"
#include "win32/ddraw_mirror.h"
#include "win32/wide_path.h"
#include "win32/win32_platform.h"

namespace platform {
namespace {

// Windows 10 1803 and later; older headers lack the name.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

constexpr wchar_t kWindowClass[] = L"KorvelWindow";
constexpr wchar_t kTitle[] = L"Korvel";
constexpr DWORD kFullScreenStyle = WS_POPUP;
constexpr DWORD kFramedStyle = WS_OVERLAPPEDWINDOW;

[[noreturn]] void Raise(const std::string& what) {
  throw PlatformError(what + ": " + DescribeWindowsError(GetLastError()));
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* monitors = reinterpret_cast<std::vector<Win32Monitor>*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  Win32Monitor m;
  m.handle = monitor;
  m.name = Utf8FromWide(info.szDevice);
  m.x = info.rcMonitor.left;
  m.y = info.rcMonitor.top;
  m.width = info.rcMonitor.right - info.rcMonitor.left;
  m.height = info.rcMonitor.bottom - info.rcMonitor.top;
  m.workX = info.rcWork.left;
  m.workY = info.rcWork.top;
  m.workWidth = info.rcWork.right - info.rcWork.left;
  m.workHeight = info.rcWork.bottom - info.rcWork.top;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  // Frequencies of 0 and 1 mean "the hardware's default": not a rate to decide anything on.
  if (EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1) {
    m.refreshHz = mode.dmDisplayFrequency;
  }
  monitors->push_back(m);
  return TRUE;
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* display = reinterpret_cast<Win32Display*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (display != nullptr && display->Handle() == window) {
    return static_cast<LRESULT>(display->HandleMessage(message, wParam, lParam));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

std::vector<Win32Monitor> ListMonitors() {
  std::vector<Win32Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

std::string MonitorRefusal(int asked, const std::vector<Win32Monitor>& monitors) {
  std::string line = "--display=" + std::to_string(asked) + " names no monitor; ";
  if (monitors.empty()) return line + "Windows lists none";
  line += monitors.size() == 1 ? "there is one: " : "there are " + std::to_string(monitors.size()) + ": ";
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Win32Monitor& m = monitors[i];
    if (i > 0) line += ", ";
    line += std::to_string(i) + " \"" + m.name + "\" " + Size(m.width, m.height) + "+" + std::to_string(m.x) + "+" +
            std::to_string(m.y);
  }
  return line;
}

Win32Display::Win32Display(const Win32DisplayOptions& options) : options_(options), fullScreen_(!options.windowed) {}

Win32Display::~Win32Display() { Close(); }

void Win32Display::Say(const std::string& line) const {
  if (options_.verbose) std::cerr << "korvel: " << line << '\n';
}

const Win32Monitor& Win32Display::Monitor() const {
  const int index = options_.displayIndex >= 0 && options_.displayIndex < static_cast<int>(monitors_.size())
                        ? options_.displayIndex
                        : 0;
  return monitors_[static_cast<std::size_t>(index)];
}

std::optional<std::string> Win32Display::MonitorProblem() const {
  if (!connected_) return std::nullopt;
  if (options_.displayIndex >= 0 && options_.displayIndex < static_cast<int>(monitors_.size())) return std::nullopt;
  return MonitorRefusal(options_.displayIndex, monitors_);
}

void Win32Display::Connect() {
  if (connected_) return;
  monitors_ = ListMonitors();
  if (monitors_.empty()) throw PlatformError("cannot open display: Windows lists no monitor");
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // CS_DBLCLKS: the second press of a double click comes as WM_LBUTTONDBLCLK. No CS_OWNDC: a device
  // context kept from one size or style of the window to the next can be left drawing where the
  // window was (under Wine, after full screen and back), so each presentation takes one anew.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    Raise("cannot open display: RegisterClassExW");
  }
  // The pacing's timer: a high-resolution one where Windows has them (10 and later), else an
  // ordinary one, with the system's timer period at 1 ms so that it fires on time.
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  highResolutionTimer_ = timer_ != nullptr;
  if (timer_ == nullptr) {
    timeBeginPeriod(1);
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  if (timer_ == nullptr) Raise("cannot open display: CreateWaitableTimerExW");
  connected_ = true;
  std::string list;
  for (std::size_t i = 0; i < monitors_.size(); ++i) {
    const Win32Monitor& m = monitors_[i];
    list += (i > 0 ? ", " : "") + std::to_string(i) + " " + m.name + " " + Size(m.width, m.height) + "+" +
            std::to_string(m.x) + "+" + std::to_string(m.y);
  }
  Say("video driver win32 GDI; monitors " + list);
}

void Win32Display::CreateTheWindow() {
  const Win32Monitor& m = Monitor();
  window_ = CreateWindowExW(0, kWindowClass, kTitle, fullScreen_ ? kFullScreenStyle : kFramedStyle, m.x, m.y, m.width,
                            m.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (window_ == nullptr) Raise("cannot take the display: CreateWindowExW");
  if (fullScreen_) {
    CoverMonitor();
  } else {
    ShowFramed();
  }
  SetForegroundWindow(window_);
  SetFocus(window_);
}

void Win32Display::CoverMonitor(bool again) {
  // The monitor's own mode, covered by a window without a frame: Windows (and Wine) take a popup
  // window of the monitor's exact size as full screen.
  const Win32Monitor& m = Monitor();
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(kFullScreenStyle | WS_VISIBLE));
  SetWindowPos(window_, HWND_TOP, m.x, m.y, m.width, m.height, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  fullScreen_ = true;
  coveredAt_ = MonotonicNanoseconds();
  if (!again) {
    Say("full screen: a borderless window over monitor " + m.name + " at its own mode, " + Size(m.width, m.height));
  }
}

void Win32Display::KeepCovering() {
  // Under Wine a window manager's late report of the framed window's geometry can come after the
  // window was made full screen, and Wine then takes the window back to the framed size while the
  // X window stays full screen: the picture would be drawn into a corner of it. A full-screen
  // window that is not the monitor's size is given the monitor's again, a few times a second at
  // most, until the window manager has settled.
  if (!fullScreen_ || window_ == nullptr || IsIconic(window_)) return;
  const Win32Monitor& m = Monitor();
  ::RECT rect{};
  GetWindowRect(window_, &rect);
  if (rect.left == m.x && rect.top == m.y && rect.right - rect.left == m.width && rect.bottom - rect.top == m.height) {
    return;
  }
  if (MonotonicNanoseconds() - coveredAt_ < 200'000'000) return;
  CoverMonitor(true);
}

void Win32Display::ShowFramed() {
  // Twice the virtual screen where the monitor's work area has room for it, else its own size,
  // centred in the work area.
  const Win32Monitor& m = Monitor();
  const int base = width_ > 0 ? width_ : 640;
  const int baseHeight = height_ > 0 ? height_ : 480;
  ::RECT frame{0, 0, base, baseHeight};
  AdjustWindowRectEx(&frame, kFramedStyle, FALSE, 0);
  const int chromeWidth = (frame.right - frame.left) - base;
  const int chromeHeight = (frame.bottom - frame.top) - baseHeight;
  const int scale = m.workWidth >= 2 * base + chromeWidth && m.workHeight >= 2 * baseHeight + chromeHeight ? 2 : 1;
  int clientWidth = base * scale;
  int clientHeight = baseHeight * scale;
  // Where not even that fits with the frame, three quarters of the work area.
  if (clientWidth + chromeWidth > m.workWidth || clientHeight + chromeHeight > m.workHeight) {
    clientWidth = std::max(1, m.workWidth * 3 / 4);
    clientHeight = std::max(1, m.workHeight * 3 / 4);
  }
  const int w = clientWidth + chromeWidth;
  const int h = clientHeight + chromeHeight;
  const int x = m.workX + std::max(0, (m.workWidth - w) / 2);
  const int y = m.workY + std::max(0, (m.workHeight - h) / 2);
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(kFramedStyle | WS_VISIBLE));
  SetWindowPos(window_, HWND_NOTOPMOST, x, y, w, h, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  fullScreen_ = false;
  Say("windowed: a framed, resizable window of " + Size(clientWidth, clientHeight));
}

void Win32Display::ToggleFullScreen() {
  if (window_ == nullptr) return;
  if (fullScreen_) {
    ShowFramed();
  } else {
    CoverMonitor();
  }
  repaintAll_ = true;
}

void Win32Display::SetExclusive(bool exclusive) {
  if (!connected_) {
    if (exclusive) throw PlatformError("cannot take the display: not connected");
    return;
  }
  if (exclusive) {
    if (window_ == nullptr) {
      CreateTheWindow();
    } else {
      if (!fullScreen_ && !options_.windowed) CoverMonitor();
      ShowWindow(window_, SW_SHOW);
      SetForegroundWindow(window_);
    }
  } else if (window_ != nullptr) {
    RestoreMode();
  }
}

void Win32Display::SetMode(int width, int height) {
  if (window_ == nullptr) throw PlatformError("cannot set the display mode: the display is not held");
  if (width <= 0 || height <= 0) throw PlatformError("cannot set the display mode: bad size");
  width_ = width;
  height_ = height;
  // The framed window's size follows the virtual screen's.
  if (!fullScreen_) ShowFramed();
  repaintAll_ = true;
  DecideVsync();
}

void Win32Display::RestoreMode() {
  // The monitor's mode was never changed: hiding the window gives the desktop back as it was.
  if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
}

void Win32Display::CreatePrimary(int width, int height) { CheckPrimarySurface(width_, height_, width, height); }

void Win32Display::AttachBackBuffer() { CheckBackBuffer(width_); }

void Win32Display::DecideVsync() {
  // Where the desktop compositor runs, DwmFlush returns at its next composition: that is the
  // vertical blank the frames can be timed on. Without composition (or under Wine, which has none)
  // there is nothing to wait for but our own deadlines.
  BOOL composition = FALSE;
  const bool canWait = SUCCEEDED(DwmIsCompositionEnabled(&composition)) && composition;
  vsync_ = platform::DecideVsync(options_.vsync, Monitor().refreshHz, canWait);
  vsyncProbe_.clear();
  const double refresh = Monitor().refreshHz;
  Say("refresh " + (refresh > 0 ? std::to_string(static_cast<int>(refresh)) + " Hz" : std::string("unknown")) +
      ", desktop composition " + (canWait ? "on" : "off") + ", vsync " + VsyncSettingName(options_.vsync) + ": " +
      vsync_.reason + (vsync_.clock == FrameClock::kOwnPacing
                           ? std::string(highResolutionTimer_ ? " (a high-resolution waitable timer)"
                                                              : " (a waitable timer at a 1 ms period)")
                           : std::string(" (DwmFlush)")));
}

void Win32Display::ProbeVsync(std::int64_t shown) {
  if (lastShown_ == 0 || vsyncProbe_.size() >= kVsyncProbeIntervals) return;
  vsyncProbe_.push_back(shown - lastShown_);
  if (vsyncProbe_.size() < kVsyncProbeIntervals) return;
  const VsyncDecision revised = ReviseVsync(vsync_, options_.vsync, vsyncProbe_);
  if (revised == vsync_) return;
  vsync_ = revised;
  Say("vsync: " + vsync_.reason);
}

bool Win32Display::FitClientArea() {
  ::RECT client{};
  GetClientRect(window_, &client);
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w == outputWidth_ && h == outputHeight_ && buffer_ != nullptr) return false;
  if (buffer_ != nullptr) {
    DeleteDC(bufferDc_);
    DeleteObject(buffer_);
    buffer_ = nullptr;
    bufferDc_ = nullptr;
    bufferBits_ = nullptr;
  }
  outputWidth_ = w;
  outputHeight_ = h;
  hasFrame_ = false;
  if (w <= 0 || h <= 0) return true;  // minimised: nothing to draw into
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first, as our images are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  buffer_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (buffer_ == nullptr || bits == nullptr) Raise("cannot flip: CreateDIBSection " + Size(w, h));
  bufferDc_ = CreateCompatibleDC(nullptr);
  if (bufferDc_ == nullptr) Raise("cannot flip: CreateCompatibleDC");
  SelectObject(bufferDc_, buffer_);
  bufferBits_ = static_cast<std::uint32_t*>(bits);
  // The bars are black; the picture's rectangle is written by every full frame.
  std::fill_n(bufferBits_, static_cast<std::size_t>(w) * h, 0u);
  viewport_ = FitViewport(w, h, width_, height_, options_.scale);
  scaler_.Configure(viewport_, width_, height_);
  const std::string line = "output " + Size(w, h) + ", picture " + Size(viewport_.dest.w, viewport_.dest.h) + " at " +
                           std::to_string(viewport_.dest.x) + "," + std::to_string(viewport_.dest.y) + ", scale " +
                           ScaleModeName(options_.scale) + ", GDI BitBlt of the damaged parts";
  if (line != saidScale_) {
    saidScale_ = line;
    Say(line);
  }
  return true;
}

void Win32Display::Blit(HDC__* dc, const ViewRect& area) {
  if (area.w <= 0 || area.h <= 0) return;
  BitBlt(dc, area.x, area.y, area.w, area.h, bufferDc_, area.x, area.y, SRCCOPY);
}

std::optional<VirtualPoint> Win32Display::MapClientPoint(int x, int y) const {
  if (width_ == 0 || outputWidth_ <= 0 || outputHeight_ <= 0) return std::nullopt;
  // Per-monitor DPI awareness: client coordinates are the output's own pixels.
  return WindowPointToVirtual(x, y, outputWidth_, outputHeight_, outputWidth_, outputHeight_, viewport_, width_,
                              height_);
}

void Win32Display::Present(const PresentedFrame& presented) {
  if (width_ == 0 || window_ == nullptr) throw PlatformError("cannot flip: no display mode is set");
  const Image* composed = mirror_ != nullptr ? mirror_->ComposedBackBuffer() : nullptr;
  const Image& frame = composed != nullptr ? *composed : presented.Pixels();
  // DirectDraw's frames come with no damage of their own: each is shown whole.
  if (composed != nullptr) repaintAll_ = true;
  CheckFrameSize(frame, width_, height_);
  KeepCovering();
  if (FitClientArea()) repaintAll_ = true;
  if (bufferBits_ != nullptr) {
    const FrameDamage& damage = presented.Damage();
    HDC dc = GetDC(window_);
    if (dc == nullptr) Raise("cannot flip: GetDC");
    if (repaintAll_ || damage.full) {
      scaler_.Scale(frame.pixels.data(), width_, bufferBits_, outputWidth_, viewport_.dest);
      GdiFlush();
      Blit(dc, ViewRect{0, 0, outputWidth_, outputHeight_});
    } else {
      for (int i = 0; i < damage.count; ++i) {
        const RECT& r = damage.rects[i];
        const ViewRect area = scaler_.OutputArea(ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        scaler_.Scale(frame.pixels.data(), width_, bufferBits_, outputWidth_, area);
      }
      GdiFlush();
      for (int i = 0; i < damage.count; ++i) {
        const RECT& r = damage.rects[i];
        Blit(dc, scaler_.OutputArea(ViewRect{r.left, r.top, r.right - r.left, r.bottom - r.top}));
      }
    }
    GdiFlush();
    ReleaseDC(window_, dc);
    repaintAll_ = false;
    hasFrame_ = true;
  }
  if (vsync_.clock == FrameClock::kVsync) DwmFlush();
  const std::int64_t shown = MonotonicNanoseconds();
  stats_.Record(shown);
  if (vsync_.clock == FrameClock::kVsync) {
    ProbeVsync(shown);
  } else {
    WaitUntil(pacer_.NextDeadline(shown));
  }
  lastShown_ = shown;
  if (sink_ != nullptr) sink_->Pump();
}

void Win32Display::WaitUntil(std::int64_t deadline) {
  const std::int64_t now = MonotonicNanoseconds();
  if (deadline <= now) return;
  // The deadlines are absolute; each wait is what is left of the way to one, in 100 ns units
  // (negative: relative to now).
  LARGE_INTEGER due;
  due.QuadPart = -((deadline - now + 99) / 100);
  if (SetWaitableTimerEx(timer_, &due, 0, nullptr, nullptr, nullptr, 0)) {
    WaitForSingleObject(timer_, INFINITE);
  } else {
    Sleep(static_cast<DWORD>((deadline - now) / 1'000'000));
  }
}

void Win32Display::Close() {
  if (window_ != nullptr) {
    HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
  }
  if (bufferDc_ != nullptr) DeleteDC(bufferDc_);
  if (buffer_ != nullptr) DeleteObject(buffer_);
  bufferDc_ = nullptr;
  buffer_ = nullptr;
  bufferBits_ = nullptr;
  if (timer_ != nullptr) {
    CloseHandle(timer_);
    if (!highResolutionTimer_) timeEndPeriod(1);
    timer_ = nullptr;
  }
}

std::intptr_t Win32Display::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (sink_ != nullptr && sink_->OnMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel is ours to paint
    case WM_PAINT: {
      // What was covered shows the last frame again at once; a new size waits for the next frame.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window_, &paint);
      ::RECT client{};
      GetClientRect(window_, &client);
      if (dc != nullptr && hasFrame_ && client.right == outputWidth_ && client.bottom == outputHeight_) {
        Blit(dc, ViewRect{0, 0, outputWidth_, outputHeight_});
      }
      EndPaint(window_, &paint);
      return 0;
    }
    case WM_SIZE:
      repaintAll_ = true;
      return 0;
    case WM_DPICHANGED: {
      // The framed window takes the size Windows suggests for the new monitor's DPI.
      if (!fullScreen_) {
        const auto* suggested = reinterpret_cast<const ::RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

}  // namespace platform
