// The pixel buffers the program makes start on a 64-byte line, and the large ones on a 4 KiB page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/image.h"
#include "scene/scene.h"
#include "support/fixture_pictures.h"

namespace {

using korvel_test::Rig;
using korvel_test::TempDir;

// The start of the pixel buffer as an integer, so that a remainder can show its alignment.
std::uintptr_t Address(const platform::DirectDrawSurface7& surface) {
  return reinterpret_cast<std::uintptr_t>(std::as_const(surface).Pixels().pixels.data());
}

// The page rule starts at 64 KiB: a 100 x 100 ball frame has 40,000 bytes and needs only the
// 64-byte line, a 640 x 480 surface has 1,228,800 and needs both.
void ExpectAligned(const platform::DirectDrawSurface7& surface) {
  const std::size_t bytes = std::as_const(surface).Pixels().pixels.size() * sizeof(std::uint32_t);
  EXPECT_EQ(Address(surface) % 64, 0u) << surface.Label();
  if (bytes >= 64 * 1024) {
    EXPECT_EQ(Address(surface) % 4096, 0u) << surface.Label() << ", " << bytes << " bytes";
  }
}

TEST(PixelAlignment, EverySurfaceOfTheSceneAndTheShownFrame) {
  TempDir dir;
  korvel_test::WriteFixturePictures(dir.path());
  Rig rig({.appDir = dir.Path()});
  rig.PrepareScene();
  rig.recorder.KeepShownFrame(1);
  RenderFrame(rig.order);

  std::vector<const platform::DirectDrawSurface7*> surfaces = {
      rig.order.PrimarySurface.get(), rig.order.BackBuffer.get(), rig.order.BackdropSurface.get(),
      rig.order.RocksSurface.get(), rig.order.SignSurface.get()};
  for (const auto& s : rig.order.BallSurfaces) surfaces.push_back(s.get());
  for (const auto& s : rig.order.BabeSurfaces) surfaces.push_back(s.get());
  // Two display surfaces and three fixed pictures, then ball frames 0 to 14 and babe frames 0 to
  // 22.
  ASSERT_EQ(surfaces.size(), 5u + 15u + 23u);
  for (const auto* s : surfaces) {
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(s, nullptr);
    ExpectAligned(*s);
  }
  // The frames and the screen-sized surfaces are the large ones.
  EXPECT_EQ(Address(*rig.order.PrimarySurface) % 4096, 0u);
  EXPECT_EQ(Address(*rig.order.BackBuffer) % 4096, 0u);
  EXPECT_EQ(Address(*rig.order.BackdropSurface) % 4096, 0u);
}

// 127 x 129 pixels take 65,532 bytes, four short of the page rule's limit, so that size is held
// only to the 64-byte line.
TEST(PixelAlignment, ImagesOfEverySize) {
  // Small, odd and large sizes, and copies (which allocate anew).
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {3, 5}, {70, 70}, {127, 129}, {640, 480}}) {
    const platform::Image image(w, h);
    const platform::Image copy = image;
    for (const platform::Image* i : {&image, &copy}) {
      const auto address = reinterpret_cast<std::uintptr_t>(i->pixels.data());
      EXPECT_EQ(address % 64, 0u) << w << "x" << h;
      // The factor 4 is the size of a pixel in bytes.
      if (i->pixels.size() * 4 >= 64 * 1024) {
        EXPECT_EQ(address % 4096, 0u) << w << "x" << h;
      }
    }
  }
}

}  // namespace
