// The real program on a private X server when another client resizes its window far past the monitor.
#include <gtest/gtest.h>

#include <signal.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fstream>
#include <string>
#include <thread>

#include "exits_fixture.h"

namespace exits {
namespace {

// The _NET_WM_PID the window carries (SDL sets it), or 0.
long WindowPid(Display* display, unsigned long window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    pid = *reinterpret_cast<long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

// The peak resident memory of a process in KiB (VmHWM), or -1.
long PeakResidentKib(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST_F(ExitsTest, AWindowResizedFarPastTheMonitorIsTakenBackWithoutAHugeSurface) {
  StartX();
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch(program_);
  const unsigned long window = WaitForTheWindow(*korvel);
  ASSERT_NE(window, 0UL);
  Display* display = XOpenDisplay(server_->Name().c_str());
  ASSERT_NE(display, nullptr);
  const long pid = WindowPid(display, window);
  ASSERT_GT(pid, 0) << "the window names no process";

  // 23,000 x 23,000 pixels would be a surface of 2 GB, and past it SDL's size arithmetic overflows.
  XResizeWindow(display, window, 23000, 23000);
  XSync(display, False);
  std::this_thread::sleep_for(1500ms);
  XCloseDisplay(display);

  ASSERT_TRUE(korvel->Running()) << korvel->Stderr();
  const XClient::Geometry geometry = x_->WindowGeometry(WaitForTheWindow(*korvel));
  EXPECT_LE(geometry.width, kScreenWidth);
  EXPECT_LE(geometry.height, kScreenHeight);
  const long peak = PeakResidentKib(pid);
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, 300 * 1024) << "peak resident memory " << peak << " KiB";

  korvel->Signal(SIGTERM);
  const std::optional<int> status = korvel->WaitFor(3s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(korvel->Stderr(), "");
}

}  // namespace
}  // namespace exits
