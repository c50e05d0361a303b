// Under real window managers: full screen with the keyboard, Alt+Enter to a framed resizable
// window, clicks mapped after a resize, and the click that brings the window back into focus.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <thread>

#include "desktop_fixture.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop {
namespace {

// An Xlib connection of the test's own, for what a user's other programs and tools would see.
class Desk {
 public:
  explicit Desk(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
  ~Desk() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;
  bool Ok() const { return display_ != nullptr; }

  // Whether the focus is on `window` or inside it.
  bool Focused(unsigned long window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    for (Window w = focus; w != 0 && w != PointerRoot;) {
      if (w == window) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int n = 0;
      if (XQueryTree(display_, w, &root, &parent, &children, &n) == 0) break;
      if (children != nullptr) XFree(children);
      if (parent == root) break;
      w = parent;
    }
    return false;
  }

  // Whether the window manager put the window into a frame with a title bar.
  bool Framed(unsigned long window) {
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool framed = false;
    if (XGetWindowProperty(display_, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        items == 4) {
      framed = reinterpret_cast<long*>(data)[2] > 0;  // left, right, top, bottom
    }
    if (data != nullptr) XFree(data);
    return framed;
  }

  // Whether the window lets the user resize it (its size hints do not pin one size).
  bool Resizable(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return true;
    const bool pinned = (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == hints.max_width &&
                        hints.min_height == hints.max_height;
    return !pinned;
  }

  // Another program's window, shown away from the hotspot.
  unsigned long OpenOtherWindow(int x, int y) {
    const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, 200, 150, 0, 0, 0xFFFFFF);
    XStoreName(display_, other, "Another program");
    XMapRaised(display_, other);
    XSync(display_, False);
    return other;
  }

 private:
  Display* display_;
};

class WindowManagers : public DesktopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowManagers, FullScreenWithTheKeyboardAFramedResizableWindowAndTheFocusClickTaken) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  StartWindowManager(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  Desk desk(server_->Name());
  ASSERT_TRUE(desk.Ok());
  auto korvel = Launch({});
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  std::this_thread::sleep_for(1s);

  ExpectWindowAt(window, 0, 0, 1280, 1024);
  EXPECT_TRUE(desk.Focused(window)) << "the full-screen window does not have the keyboard";
  WaitForScene(*korvel, platform::FitViewport(1280, 1024, 640, 480).dest);
  if (HasFatalFailure()) return;

  // Alt+Enter: a framed window the user can resize.
  ASSERT_TRUE(Key("alt+Return"));
  std::this_thread::sleep_for(1500ms);
  const XClient::Geometry framed = x_->WindowGeometry(window);
  EXPECT_LT(framed.width * framed.height, 1280 * 1024) << framed.width << "x" << framed.height;
  EXPECT_TRUE(desk.Framed(window)) << "no frame around the window";
  EXPECT_TRUE(desk.Resizable(window)) << "the window's size is pinned";

  // Resized by the user (as dragging its border would): clicks still land on the hotspot.
  ASSERT_TRUE(Xdotool(server_->Name(), {"windowsize", std::to_string(window), "900", "560"}, scratch_.Path()));
  std::this_thread::sleep_for(1s);
  const XClient::Geometry resized = x_->WindowGeometry(window);
  ASSERT_EQ(resized.width, 900);
  ASSERT_EQ(resized.height, 560);
  platform::ViewRect dest = platform::FitViewport(900, 560, 640, 480).dest;
  dest.x += resized.x;
  dest.y += resized.y;
  const int x = ScreenX(dest, (kHotspotLeft + kHotspotRight) / 2.0);
  const int y = ScreenY(dest, (kHotspotTop + kHotspotBottom) / 2.0);
  EXPECT_TRUE(ClickTaken(dest, x, y)) << "a click on the hotspot after the resize was not taken";
  SaveShot(std::string("framed-") + GetParam());

  // Another program takes the focus; the click that brings the window back is taken on the hotspot.
  bool focusClickTaken = false;
  for (int attempt = 0; attempt < 3 && !focusClickTaken; ++attempt) {
    std::this_thread::sleep_for(3s);  // past the reaction to the click before
    const unsigned long other = desk.OpenOtherWindow(1050, 20);
    ASSERT_TRUE(Xdotool(server_->Name(), {"windowactivate", "--sync", std::to_string(other)}, scratch_.Path()));
    std::this_thread::sleep_for(500ms);
    ASSERT_FALSE(desk.Focused(window)) << "the other window did not take the focus";
    focusClickTaken = ClickShowsBadge(dest, x, y);
    EXPECT_TRUE(desk.Focused(window)) << "the click did not bring the window back into focus";
  }
  EXPECT_TRUE(focusClickTaken) << "the click that brought the window back was lost";
  ExpectSpaceEndsTheRun(*korvel, window);
}

// Ended from full screen, the run gives the desktop back as it was: neither the window nor the
// manager's frame around it is left on the screen.
TEST_P(WindowManagers, EndedFromFullScreenTheDesktopIsAsItWas) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  StartWindowManager(GetParam());
  if (IsSkipped() || HasFatalFailure()) return;
  std::this_thread::sleep_for(500ms);
  const Shot before = Grab(server_->Name());
  ASSERT_TRUE(before.Ok());
  // The manager's own windows (a toolbar with a clock) may change by themselves: they are not compared,
  // nor their borders, which their geometry leaves out.
  const std::vector<XClient::Geometry> own = TopLevels(server_->Name());
  const auto changed = [&](const Shot& shot) {
    long count = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const bool theManagers = std::any_of(own.begin(), own.end(), [&](const XClient::Geometry& g) {
          constexpr int kBorder = 4;
          return x >= g.x - kBorder && x < g.x + g.width + kBorder && y >= g.y - kBorder && y < g.y + g.height + kBorder;
        });
        count += !theManagers && shot.At(x, y) != before.At(x, y);
      }
    }
    return count;
  };
  auto korvel = Launch({});
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  std::this_thread::sleep_for(1s);
  ExpectWindowAt(window, 0, 0, 1280, 1024);
  ASSERT_TRUE(x_->SendCloseRequest(window));
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value()) << "the close request did not end the run";
  EXPECT_EQ(*status, 0) << korvel->Stderr();
  // Taken as soon as the process has ended: the manager's frame is gone by then too.
  const Shot after = Grab(server_->Name());
  EXPECT_EQ(changed(after), 0) << "pixels of the window are left on the screen";
  EXPECT_EQ(TopLevels(server_->Name()).size(), own.size()) << "a window is left shown";
}

// twm frames every window and knows no EWMH full screen: the window itself must still cover the
// monitor, its frame's title bar pushed above the edge rather than the help line below it.
TEST_F(DesktopTest, UnderAManagerWithoutEwmhFullScreenTheWindowStillCoversTheMonitor) {
  StartX(1280, 1024);
  if (IsSkipped() || HasFatalFailure()) return;
  StartWindowManager("twm");
  if (IsSkipped() || HasFatalFailure()) return;
  auto korvel = Launch({});
  const unsigned long window = WaitForKorvel(*korvel);
  ASSERT_NE(window, 0UL);
  std::this_thread::sleep_for(1s);
  ExpectWindowAt(window, 0, 0, 1280, 1024);
  SaveShot("twm");
  korvel->Signal(SIGINT);
  const std::optional<int> status = korvel->WaitFor(5s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << korvel->Stderr();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManagers, ::testing::Values("openbox", "xfwm4", "fluxbox"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace desktop
