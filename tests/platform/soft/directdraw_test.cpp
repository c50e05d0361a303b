// The device object on the headless display: set-up calls, refused requests, and loading bitmap files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/error.h"
#include "headless/headless_platform.h"
#include "support/bmp_builder.h"
#include "support/flipping_chain.h"
#include "support/temp_dir.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

// A 24-bit bottom-up BMP of `image` (0x00RRGGBB pixels), rows padded to four bytes.
std::vector<std::uint8_t> Bmp24(const Image& image) {
  return bmptest::Bmp24(image.width, image.height, [&](int x, int y) { return image.At(x, y); });
}

// Each test gets its own temporary directory and headless platform. The device is made on demand
// by Device(), so a test can work with hp alone, and ErrorOf turns a refusal into a string to
// compare.
class DirectDrawTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The stream is closed when the function returns, so the file is flushed before the caller
    // passes the path to the loader.
    const std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  DirectDraw Device() {
    // The root object is made once and kept, so further calls in the same test share it, and root
    // can be used directly after the first call.
    if (!root) root = std::make_unique<DirectX7>(hp.services());
    return root->DirectDrawCreate("");
  }
  static DDSURFACEDESC2 OffscreenDesc(int w, int h) {
    DDSURFACEDESC2 desc;
    // The flags tell which fields of the description count; the load tests clear them to get a
    // description without a size.
    desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.caps.caps = DDSCAPS_OFFSCREENPLAIN;
    desc.width = static_cast<std::uint32_t>(w);
    desc.height = static_cast<std::uint32_t>(h);
    return desc;
  }
  // The message of the PlatformError that `f` raises, or "" when it raises none.
  template <typename F>
  static std::string ErrorOf(F&& f) {
    // Only PlatformError is caught; another exception type escapes and fails the test. Since ""
    // means nothing was raised, comparing with EXPECT_NE against "" checks for a refusal without
    // fixing its wording.
    try {
      f();
    } catch (const PlatformError& e) {
      return e.what();
    }
    return "";
  }

  // Declaration order matters from here on: dir refers into temp and must follow it, and root is
  // built from the services of hp, so it comes last and is destroyed first.
  korvel_test::TempDir temp;
  const fs::path& dir = temp.path();
  HeadlessPlatform hp;
  std::unique_ptr<DirectX7> root;
};

TEST_F(DirectDrawTest, SetUpAndShutdownReachTheDisplayInOrder) {
  korvel_test::FlippingChain chain(hp);
  chain.GiveBack();
  // The whole list is compared, so an extra, missing or reordered call fails. The mode is restored
  // before exclusive access is given up, the reverse of the set-up.
  EXPECT_EQ(hp.display.Calls(),
            (std::vector<std::string>{"Connect", "SetExclusive(1)", "SetMode(640,480)", "CreatePrimary(640,480)",
                                      "AttachBackBuffer", "RestoreMode", "SetExclusive(0)"}));
}

TEST_F(DirectDrawTest, RefusesWhatIsNotOffered) {
  DirectDraw dd = Device();
  EXPECT_EQ(ErrorOf([&] { dd->SetDisplayMode(800, 600, 32, 0, 0); }), "display mode 800x600x32 not available");
  EXPECT_EQ(ErrorOf([&] { dd->SetDisplayMode(640, 480, 16, 0, 0); }), "display mode 640x480x16 not available");
  EXPECT_NE(ErrorOf([&] { dd->SetDisplayMode(640, 480, 32, 75, 0); }), "");
  // Besides single values, the list joins 8 with another bit, so a check that merely looked for
  // that bit would fail here.
  for (std::uint32_t flags : {0u, 1u, 16u, 2u, 4u, 8u | 1u, 8u | 16u}) {
    EXPECT_NE(ErrorOf([&] { dd->SetCooperativeLevel(hp.window, flags); }), "") << flags;
  }
  // The flag is an ordinary one, so that the foreign window is what differs in this request.
  HeadlessInput otherInput;
  Window otherWindow(otherInput);
  EXPECT_NE(ErrorOf([&] { dd->SetCooperativeLevel(otherWindow, DDSCL_NORMAL); }), "");
  EXPECT_NE(ErrorOf([&] { root->DirectDrawCreate("{some-driver}"); }), "");
  // Nothing refused reached the display.
  EXPECT_EQ(hp.display.Calls(), (std::vector<std::string>{"Connect"}));

  // A primary surface needs a mode first, and only the flipping chain is offered.
  const DDSURFACEDESC2 desc = korvel_test::FlippingChainDesc();
  // The same description succeeds at the end of the test, after the mode is set, so the missing
  // mode is what is refused here.
  EXPECT_NE(ErrorOf([&] { dd->CreateSurface(desc); }), "");
  dd->SetDisplayMode(640, 480, 32, 0, 0);
  DDSURFACEDESC2 twoBack = desc;
  twoBack.backBufferCount = 2;
  EXPECT_NE(ErrorOf([&] { dd->CreateSurface(twoBack); }), "");
  EXPECT_NE(ErrorOf([&] { dd->CreateSurface(OffscreenDesc(10, 10)); }), "");
  // Success here also shows that the refused requests before it left the device usable.
  EXPECT_NE(dd->CreateSurface(desc), nullptr);
}

TEST_F(DirectDrawTest, InjectedFailuresNameTheOperation) {
  struct Case {
    DisplayStep step;
    const char* message;
  };
  const Case cases[] = {
      {DisplayStep::Connect, "DirectDrawCreate failed (injected)"},
      {DisplayStep::SetExclusive, "SetCooperativeLevel failed (injected)"},
      {DisplayStep::SetMode, "SetDisplayMode failed (injected)"},
      {DisplayStep::CreatePrimary, "CreateSurface failed (injected)"},
      {DisplayStep::AttachBackBuffer, "GetAttachedSurface failed (injected)"},
      {DisplayStep::RestoreMode, "RestoreDisplayMode failed (injected)"},
      {DisplayStep::SetNormal, "SetCooperativeLevel (normal) failed (injected)"},
  };
  for (const Case& c : cases) {
    // Each case has its own platform, so an injected failure or a half-built chain does not carry
    // over to the next one.
    HeadlessPlatform local;
    local.display.FailAt(c.step);
    // The chain is built and given back inside the lambda because the failing steps range from the
    // first connection to the return to the normal level. Giving it back explicitly puts the
    // closing steps within reach of ErrorOf.
    const std::string message = ErrorOf([&] {
      korvel_test::FlippingChain chain(local);
      chain.GiveBack();
    });
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(DirectDrawTest, LoadsABitmapAtItsSizeOrStretched) {
  Image picture(3, 2);
  // Three 24-bit pixels take 9 bytes, so each row in the file carries 3 bytes of padding, and a
  // loader that ignored the padding would get the second row wrong. The six different colours also
  // expose swapped channels or flipped rows.
  const std::uint32_t colours[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00102030, 0x00FFFFFF, 0x00000000};
  for (int i = 0; i < 6; ++i) picture.pixels[i] = colours[i];
  const std::string path = Write("pic.bmp", Bmp24(picture));
  DirectDraw dd = Device();

  Surface same = dd->CreateSurfaceFromFile(path, OffscreenDesc(3, 2));
  EXPECT_EQ(same->Label(), path);
  EXPECT_EQ(same->Pixels().width, 3);
  EXPECT_EQ(same->Pixels().pixels, picture.pixels);
  // Loading sets no colour key; a caller that wants transparency has to set one on the surface.
  EXPECT_FALSE(same->HasSourceKey());

  // 3 x 2 onto 6 x 5: columns floor((d + 0.5) * 3 / 6) = 0 0 1 1 2 2, rows floor((d + 0.5) * 2 / 5).
  Surface big = dd->CreateSurfaceFromFile(path, OffscreenDesc(6, 5));
  // The sizes are asserted, not just expected, because the loop below reads pixels up to (5, 4).
  ASSERT_EQ(big->Width(), 6);
  ASSERT_EQ(big->Height(), 5);
  // The row positions are 0.2, 0.6, 1.0, 1.4 and 1.8; the third lands exactly on 1 and so already
  // takes the second row.
  const int rows[5] = {0, 0, 1, 1, 1};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(big->Pixels().At(x, y), picture.At(x / 2, rows[y])) << x << "," << y;
}

TEST_F(DirectDrawTest, LoadFailuresNameThePathAndTheReason) {
  DirectDraw dd = Device();
  const std::string missing = (dir / "ball7.bmp").string();
  EXPECT_EQ(ErrorOf([&] { dd->CreateSurfaceFromFile(missing, OffscreenDesc(10, 10)); }),
            "cannot load " + missing + ": No such file or directory");

  // A path with a NUL byte would open a shorter path than the one named; it is refused.
  const std::string real = Write("real.bmp", Bmp24(Image(1, 1)));
  // The length is passed because the literal starts with a NUL, at which the plain string
  // constructor would stop and append nothing. The part before the NUL names a real picture, so a
  // truncated path would load successfully.
  const std::string withNul = real + std::string("\0.x", 3);
  EXPECT_EQ(ErrorOf([&] { dd->CreateSurfaceFromFile(withNul, OffscreenDesc(1, 1)); }),
            "cannot load " + real + "\\0.x: the path contains a NUL byte");

  const std::string directory = (dir / "sub.bmp").string();
  fs::create_directories(directory);
  EXPECT_EQ(ErrorOf([&] { dd->CreateSurfaceFromFile(directory, OffscreenDesc(10, 10)); }),
            "cannot load " + directory + ": Is a directory");

  // A FIFO in a picture's place is refused at once rather than waited on.
  const std::string fifo = (dir / "fifo.bmp").string();
  // Without the FIFO the load would fail as a missing file, so the test stops here if it cannot be
  // made.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ErrorOf([&] { dd->CreateSurfaceFromFile(fifo, OffscreenDesc(10, 10)); }),
            "cannot load " + fifo + ": not a regular file");

  const std::string garbage = Write("garbage.bmp", std::vector<std::uint8_t>(200, 'x'));
  const std::string refused = ErrorOf([&] { dd->CreateSurfaceFromFile(garbage, OffscreenDesc(10, 10)); });
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // decoder's own wording is left open, and the next check asks only that there is some.
  EXPECT_EQ(refused.rfind("cannot load " + garbage + ": ", 0), 0u) << refused;
  EXPECT_GT(refused.size(), ("cannot load " + garbage + ": ").size()) << "the decoder's reason is missing";

  const std::string empty = Write("empty.bmp", {});
  EXPECT_EQ(ErrorOf([&] { dd->CreateSurfaceFromFile(empty, OffscreenDesc(10, 10)); }).rfind("cannot load " + empty, 0),
            0u);

  // One byte over 16 MiB is refused before decoding; a valid picture padded to exactly 16 MiB loads.
  Image tiny(1, 1, 0x00ABCDEF);
  std::vector<std::uint8_t> bytes = Bmp24(tiny);
  // The zeros follow the complete picture, so the size is the only thing changed: 16,777,216 bytes
  // here and 16,777,217 after the push_back below.
  bytes.resize(16u * 1024u * 1024u, 0);
  const std::string atLimit = Write("limit.bmp", bytes);
  Surface loaded = dd->CreateSurfaceFromFile(atLimit, OffscreenDesc(1, 1));
  EXPECT_EQ(loaded->Pixels().At(0, 0), 0x00ABCDEFu);
  bytes.push_back(0);
  const std::string tooLarge = Write("large.bmp", bytes);
  const std::string large = ErrorOf([&] { dd->CreateSurfaceFromFile(tooLarge, OffscreenDesc(1, 1)); });
  EXPECT_EQ(large.rfind("cannot load " + tooLarge + ": file too large", 0), 0u) << large;
}

TEST_F(DirectDrawTest, LoadRefusesDescriptionsItCannotHonour) {
  Image tiny(1, 1, 0);
  const std::string path = Write("tiny.bmp", Bmp24(tiny));
  DirectDraw dd = Device();
  // The width and height fields still hold 4; only the flags no longer announce them, and that
  // alone must cause the refusal.
  DDSURFACEDESC2 noSize = OffscreenDesc(4, 4);
  noSize.flags = DDSD_CAPS;
  DDSURFACEDESC2 notOffscreen = OffscreenDesc(4, 4);
  notOffscreen.caps.caps = DDSCAPS_PRIMARYSURFACE;
  // The file is a valid picture, so each refusal comes from the description: no size, wrong kind
  // of surface, an empty side, a side of 16385, or 16384 x 16384 = 268,435,456 pixels in all.
  for (const DDSURFACEDESC2& desc : {noSize, notOffscreen, OffscreenDesc(0, 4), OffscreenDesc(4, 0),
                                     OffscreenDesc(16385, 1), OffscreenDesc(16384, 16384)}) {
    const std::string message = ErrorOf([&] { dd->CreateSurfaceFromFile(path, desc); });
    EXPECT_EQ(message.rfind("cannot load " + path + ": ", 0), 0u) << message;
  }
}

}  // namespace
