// Software surfaces on the headless back-end: Blt statuses and pixels, key, fill, flip and the observer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/error.h"
#include "headless/headless_platform.h"
#include "soft/blit.h"
#include "support/flipping_chain.h"
#include "text/text_renderer.h"

namespace {

using namespace platform;

// Drives surfaces through the headless platform and checks three things for each operation: the
// returned status, the resulting pixels and the line the observer logged. Fresh surfaces are
// usually painted with a sentinel colour, so a refused or misplaced write is visible. One
// table-driven test mirrors sequences of surface operations on plain images, using the primitives
// as reference. The flip tests add a primary surface with its back buffer and cover buffer
// exchange, refused calls and a close request that arrives during a flip.
constexpr std::uint32_t kSentinel = 0x00123456;

// Records what the surfaces report, one short line per event.
class RecordingObserver : public DrawObserver {
 public:
  void OnBlt(const DirectDrawSurface7& dst, const RECT&, const DirectDrawSurface7& src, const RECT&,
             std::uint32_t flags, std::int32_t status) override {
    // The status is part of the line, so tests can tell a refused blit that was reported from one
    // that was not.
    log.push_back("Blt " + src.Label() + "->" + dst.Label() + " " + std::to_string(flags) + " " +
                  std::to_string(status));
  }
  void OnColorFill(const DirectDrawSurface7& dst, const RECT&, std::uint32_t colour, std::int32_t status) override {
    log.push_back("Fill " + dst.Label() + " " + std::to_string(colour) + " " + std::to_string(status));
  }
  void OnDrawText(const DirectDrawSurface7& dst, int x, int y, const std::string& text, const TextFont& font,
                  std::uint32_t colour) override {
    log.push_back("Text " + dst.Label() + " " + std::to_string(x) + "," + std::to_string(y) + " " + text + " " +
                  font.Name + " " + std::to_string(colour));
  }
  void OnFlip(const PresentedFrame& shown) override {
    log.push_back("Flip");
    // Keeps a copy, since the surface's pixels can change after the notification.
    lastShown = shown.Pixels();
  }
  void OnRelease(const std::string& label) override { log.push_back("Release " + label); }

  std::vector<std::string> log;
  Image lastShown;
};

// The observer is declared before the platform and so is destroyed after it. Surfaces local to a
// test are gone even earlier, so their release reports still find a live observer.
class SurfaceTest : public ::testing::Test {
 protected:
  Surface Make(const std::string& label, int w, int h, std::uint32_t fill) {
    auto surface = std::make_shared<DirectDrawSurface7>(hp.services(), text, label, w, h);
    // Writes through the pixel view instead of calling BltColorFill, so preparing a surface adds
    // no fill line to the log.
    for (auto& p : surface->Pixels().pixels) p = fill;
    return surface;
  }
  // Every pixel of `s` equals `value`.
  static bool AllAre(const DirectDrawSurface7& s, std::uint32_t value) {
    for (std::uint32_t p : s.Pixels().pixels)
      if (p != value) return false;
    return true;
  }

  RecordingObserver observer;
  HeadlessPlatform hp;
  TextRenderer text;
  // Runs after the whole fixture is constructed, including members of derived fixtures. Whatever
  // happens while those are built is therefore not logged.
  void SetUp() override { hp.SetObserver(&observer); }
};

TEST_F(SurfaceTest, BltCopiesAndStretchesAndReportsOk) {
  Surface dst = Make("dst", 8, 8, kSentinel);
  Surface src = Make("src", 2, 2, 0);
  src->Pixels().At(0, 0) = 1;
  src->Pixels().At(1, 0) = 2;
  src->Pixels().At(0, 1) = 3;
  src->Pixels().At(1, 1) = 4;
  EXPECT_EQ(dst->Blt(RECT{2, 2, 6, 6}, src.get(), RECT{0, 0, 2, 2}, DDBLT_WAIT), DD_OK);
  // Doubling the size turns each source pixel into a 2 by 2 block. Destination (4, 2) is two
  // columns into the rectangle, and 2 * 2 / 4 gives source column 1, whose value is 2.
  const std::uint32_t want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Right and bottom are exclusive: columns 2 to 5 are written, and column 6 keeps the
      // sentinel.
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(dst->Pixels().At(x, y), inside ? want[y - 2][x - 2] : kSentinel) << x << "," << y;
    }
  ASSERT_FALSE(observer.log.empty());
  EXPECT_EQ(observer.log.back(), "Blt src->dst " + std::to_string(DDBLT_WAIT) + " 0");
}

TEST_F(SurfaceTest, KeyedBltUsesTheSourceKeyOnlyWhenAskedAndSet) {
  Surface src = Make("src", 4, 1, 0x0000FF00);
  src->Pixels().At(3, 0) = 0x00FF0000;
  const RECT r{0, 0, 4, 1};

  // Keyed flag without a key on the source: every pixel is drawn.
  Surface dst = Make("dst", 4, 1, kSentinel);
  // The flag alone must not leave anything out. With no key set there is no colour to compare
  // with, and the blit still succeeds.
  EXPECT_EQ(dst->Blt(r, src.get(), r, DDBLT_KEYSRC | DDBLT_WAIT), DD_OK);
  EXPECT_EQ(dst->Pixels().At(0, 0), 0x0000FF00u);

  src->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{0x0000FF00, 0x0000FF00});
  EXPECT_TRUE(src->HasSourceKey());
  EXPECT_EQ(src->SourceKey(), 0x0000FF00u);

  // A key on the source, but no keyed flag: every pixel is drawn.
  dst = Make("dst", 4, 1, kSentinel);
  EXPECT_EQ(dst->Blt(r, src.get(), r, DDBLT_WAIT), DD_OK);
  EXPECT_EQ(dst->Pixels().At(1, 0), 0x0000FF00u);

  // Both: the green pixels are left out.
  dst = Make("dst", 4, 1, kSentinel);
  // Leaving pixels out needs both the flag in this call and a key on the source. The three blits
  // cover flag only, key only and both.
  EXPECT_EQ(dst->Blt(r, src.get(), r, DDBLT_KEYSRC | DDBLT_WAIT), DD_OK);
  EXPECT_EQ(dst->Pixels().At(0, 0), kSentinel);
  EXPECT_EQ(dst->Pixels().At(2, 0), kSentinel);
  EXPECT_EQ(dst->Pixels().At(3, 0), 0x00FF0000u);
}

TEST_F(SurfaceTest, SetColorKeyRefusesWhatItCannotHonour) {
  Surface s = Make("s", 1, 1, 0);
  // A kind of key other than the source key is refused by an exception, not by a status.
  EXPECT_THROW(s->SetColorKey(4, DDCOLORKEY{0x00FF00, 0x00FF00}), PlatformError);
  // The two ends differ, which asks for a range of colours. A surface holds one key colour, so the
  // ends have to be equal.
  EXPECT_THROW(s->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{0x000000, 0x00FF00}), PlatformError);
  // Neither refused call may leave a key behind, or later keyed blits would drop pixels.
  EXPECT_FALSE(s->HasSourceKey());
  // The top byte is not part of the key.
  s->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{0xFF00FF00, 0x0000FF00});
  // The ends differ only in the top byte. With it masked off, both are 0x0000FF00, so the pair is
  // accepted as a single colour.
  EXPECT_EQ(s->SourceKey(), 0x0000FF00u);
}

TEST_F(SurfaceTest, RefusedRectanglesWriteNothing) {
  struct Case {
    const char* name;
    RECT dst;
    RECT src;
  };
  // Each case spoils one rectangle and takes the other from these two valid ones, so the refusal
  // can only come from the spoilt one.
  const RECT fullSrc{0, 0, 4, 4};
  const RECT someDst{1, 1, 5, 5};
  const Case cases[] = {
      {"empty destination", {2, 2, 2, 6}, fullSrc},
      {"empty source", someDst, {1, 1, 3, 1}},
      {"inverted destination", {5, 1, 1, 5}, fullSrc},
      {"inverted source", someDst, {4, 0, 0, 4}},
      {"destination past the right", {5, 0, 11, 4}, fullSrc},
      {"destination past the bottom", {0, 7, 4, 11}, fullSrc},
      {"destination left of 0", {-1, 0, 3, 4}, fullSrc},
      {"destination above 0", {0, -2, 4, 2}, fullSrc},
      {"source past its right", someDst, {1, 0, 5, 4}},
      {"source past its bottom", someDst, {0, 1, 4, 5}},
      {"source left of 0", someDst, {-1, 0, 3, 4}},
      {"destination wholly outside", {100, 100, 104, 104}, fullSrc},
  };
  Surface src = Make("src", 4, 4, 0x00FFFFFF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface dst = Make("dst", 10, 10, kSentinel);
    // Destroying the previous case's destination logged a release. Clearing here makes the blit
    // the first line of this case.
    observer.log.clear();
    // A refused blit is not clipped to the part that fits. For example, {5, 0, 11, 4} overlaps the
    // 10-wide surface in five columns, yet none of them is written.
    EXPECT_EQ(dst->Blt(c.dst, src.get(), c.src, DDBLT_KEYSRC | DDBLT_WAIT), DDERR_INVALIDRECT);
    EXPECT_TRUE(AllAre(*dst, kSentinel));
    ASSERT_FALSE(observer.log.empty());
    EXPECT_EQ(observer.log.front(), "Blt src->dst " + std::to_string(DDBLT_KEYSRC | DDBLT_WAIT) + " " +
                                        std::to_string(DDERR_INVALIDRECT));
    // A fill has no source, so it succeeds in the cases where only the source rectangle was bad.
    // It must refuse the same destinations as the blit.
    EXPECT_EQ(dst->BltColorFill(c.dst, 0), c.dst == someDst ? DD_OK : DDERR_INVALIDRECT);
    // Where the fill succeeded the surface is no longer all sentinel, so this check covers only
    // the refused ones.
    if (!(c.dst == someDst)) {
      EXPECT_TRUE(AllAre(*dst, kSentinel));
    }
  }
}

TEST_F(SurfaceTest, NullSourceIsInvalidParams) {
  Surface dst = Make("dst", 4, 4, kSentinel);
  // A missing source gives a status of its own, different from the one for bad rectangles, even
  // though both rectangles fit the surface.
  EXPECT_EQ(dst->Blt(RECT{0, 0, 4, 4}, nullptr, RECT{0, 0, 4, 4}, DDBLT_WAIT), DDERR_INVALIDPARAMS);
  EXPECT_TRUE(AllAre(*dst, kSentinel));
}

TEST_F(SurfaceTest, ColorFillFillsAndReports) {
  Surface dst = Make("dst", 6, 4, kSentinel);
  EXPECT_EQ(dst->BltColorFill(RECT{0, 0, 6, 4}, 0), DD_OK);
  EXPECT_TRUE(AllAre(*dst, 0));
  // The rectangle covers columns 1 and 2 of row 1. The reads below take both of these, then the
  // neighbours at column 3 and row 2, which must keep the first fill.
  EXPECT_EQ(dst->BltColorFill(RECT{1, 1, 3, 2}, 0x00ABCDEF), DD_OK);
  EXPECT_EQ(dst->Pixels().At(1, 1), 0x00ABCDEFu);
  EXPECT_EQ(dst->Pixels().At(2, 1), 0x00ABCDEFu);
  EXPECT_EQ(dst->Pixels().At(3, 1), 0u);
  EXPECT_EQ(dst->Pixels().At(1, 2), 0u);
  EXPECT_EQ(observer.log.back(), "Fill dst " + std::to_string(0x00ABCDEF) + " 0");
}

TEST_F(SurfaceTest, ReleaseIsReportedWithTheLabel) {
  {
    Surface s = Make("/x/ball7.bmp", 1, 1, 0);
    // A second owner keeps the surface alive through the reset below. The release is reported when
    // the last owner goes at the end of the block, not when one handle is dropped.
    Surface alsoS = s;
    s.reset();
    EXPECT_TRUE(observer.log.empty());
  }
  ASSERT_EQ(observer.log.size(), 1u);
  EXPECT_EQ(observer.log[0], "Release /x/ball7.bmp");
}

TEST_F(SurfaceTest, TextTakesTheFontAtSetFontAndTheColourAsBgr) {
  Surface dst = Make("dst", 120, 60, 0);
  TextFont font;
  font.Name = "Arial";
  font.Size = 20;
  font.Bold = true;
  dst->SetFont(font);
  font.Name = "Impact";  // later changes to the object do not reach the surface
  font.Size = 8;
  dst->SetForeColor(0x000000FF);  // red in 0x00BBGGRR
  dst->DrawText(4, 2, "HI", false);
  // The line must still say Arial, although the caller's font object has since been changed. The
  // observer gets the colour in the order it was set, not as it is stored in the pixels.
  ASSERT_EQ(observer.log.back(), "Text dst 4,2 HI Arial " + std::to_string(0x000000FF));

  // Drawn in red: some pixel is full red, and none has green or blue.
  bool fullRed = false;
  for (std::uint32_t p : dst->Pixels().pixels) {
    // Pixels hold red in bits 16 to 23, while the colour passed in had it in the low byte. Without
    // the swap the text would come out blue and set bits in this mask.
    ASSERT_EQ(p & 0x0000FFFFu, 0u) << std::hex << p;
    // Antialiased edges may be darker red, so one pixel at full strength is enough.
    if ((p & 0x00FF0000u) == 0x00FF0000u) fullRed = true;
  }
  EXPECT_TRUE(fullRed);
  // Nothing lands above or left of the top-left corner.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      // The position given to DrawText is the top-left corner of the text, so columns 0 to 3 and
      // rows 0 and 1 stay black.
      if (x < 4 || y < 2) {
        ASSERT_EQ(dst->Pixels().At(x, y), 0u) << x << "," << y;
      }
    }
  }

  // Centring is refused with an exception instead of being drawn as if it had not been asked for.
  EXPECT_THROW(dst->DrawText(0, 0, "centred", true), PlatformError);
}

// Operations on surfaces give the same pixels as the primitives applied one after the other, however
// the surfaces combine them (a whole-surface fill followed by a blit, for example).
TEST_F(SurfaceTest, SurfaceOperationsEqualThePrimitivesInOrder) {
  // One record serves every kind of step. The last field is a colour for the two fills and blit
  // flags for the two blits, and the fills ignore `src`.
  struct Op {
    enum What { Fill, BltFromSprite, BltFromSelf, FillSprite } what;
    RECT dst;
    RECT src;
    std::uint32_t colourOrFlags;
  };
  const RECT whole{0, 0, 40, 30};
  const std::uint32_t keyed = DDBLT_KEYSRC | DDBLT_WAIT;
  struct Case {
    const char* name;
    std::vector<Op> ops;
  };
  const std::vector<Case> cases = {
      {"fill, keyed whole blit", {{Op::Fill, whole, {}, 0x000000}, {Op::BltFromSprite, whole, whole, keyed}}},
      {"fill, plain whole blit", {{Op::Fill, whole, {}, 0x0000AA}, {Op::BltFromSprite, whole, whole, DDBLT_WAIT}}},
      {"fill, keyed part blit", {{Op::Fill, whole, {}, 0x00AA00}, {Op::BltFromSprite, {5, 5, 25, 20}, {3, 2, 23, 17}, keyed}}},
      {"fill, stretched keyed blit", {{Op::Fill, whole, {}, 0x000001}, {Op::BltFromSprite, whole, {0, 0, 17, 13}, keyed}}},
      {"fill, blit within itself",
       {{Op::Fill, whole, {}, 0x000000}, {Op::BltFromSprite, {0, 0, 20, 15}, {0, 0, 20, 15}, keyed},
        {Op::BltFromSelf, {5, 5, 40, 30}, {0, 0, 35, 25}, keyed}}},
      {"fill, part fill, blit",
       {{Op::Fill, whole, {}, 0x000000}, {Op::Fill, {2, 2, 9, 9}, {}, 0x00FF00FF},
        {Op::BltFromSprite, {4, 4, 40, 30}, {0, 0, 36, 26}, keyed}}},
      {"two fills, blit", {{Op::Fill, whole, {}, 0x111111}, {Op::Fill, whole, {}, 0x222222}, {Op::BltFromSprite, whole, whole, keyed}}},
      {"fill, refused blit", {{Op::Fill, whole, {}, 0x333333}, {Op::BltFromSprite, {0, 0, 41, 30}, whole, keyed}}},
      {"filled sprite as the source",
       {{Op::Fill, whole, {}, 0x000000}, {Op::FillSprite, whole, {}, 0x00445566}, {Op::BltFromSprite, whole, whole, keyed}}},
      {"fill, whole keyed blit, fill again", {{Op::Fill, whole, {}, 0x0}, {Op::BltFromSprite, whole, whole, keyed}, {Op::Fill, whole, {}, 0x777777}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface dst = Make("dst", 40, 30, kSentinel);
    Surface sprite = Make("sprite", 40, 30, 0);
    Image dstRef(40, 30, kSentinel);
    Image spriteRef(40, 30);
    for (int i = 0; i < 40 * 30; ++i) {
      // A row has 40 pixels, a multiple of 5, so the key colour forms vertical stripes at columns
      // 0, 5, 10 and so on. The others run from 0x00100001 to 0x001004AF, all different and none
      // equal to the key.
      const std::uint32_t p = (i % 5 == 0) ? 0x0000FF00u : 0x00100000u + static_cast<std::uint32_t>(i);
      sprite->Pixels().pixels[i] = p;
      spriteRef.pixels[i] = p;
    }
    sprite->SetColorKey(DDCKEY_SRCBLT, DDCOLORKEY{0x0000FF00, 0x0000FF00});
    const std::uint32_t key = 0x0000FF00;
    for (const Op& op : c.ops) {
      // For fills this tests bits of a colour, but the fill branches do not use the result.
      const std::uint32_t* refKey = (op.colourOrFlags & DDBLT_KEYSRC) ? &key : nullptr;
      switch (op.what) {
        case Op::Fill:
          dst->BltColorFill(op.dst, op.colourOrFlags);
          FillRect(dstRef, op.dst, op.colourOrFlags);
          break;
        case Op::FillSprite:
          sprite->BltColorFill(op.dst, op.colourOrFlags);
          FillRect(spriteRef, op.dst, op.colourOrFlags);
          break;
        case Op::BltFromSprite:
          dst->Blt(op.dst, sprite.get(), op.src, op.colourOrFlags);
          // Statuses are not compared here. A refused step, such as the 41-wide rectangle on the
          // 40-wide surface, must leave both sides unchanged.
          StretchBlit(dstRef, op.dst, spriteRef, op.src, refKey);
          break;
        case Op::BltFromSelf:
          // The destination surface has no key, so a keyed blit from it copies every pixel.
          dst->Blt(op.dst, dst.get(), op.src, op.colourOrFlags);
          // Source and destination overlap: {0, 0, 35, 25} is copied five pixels right and down.
          // Both sides have to deal with the overlap in the same way.
          StretchBlit(dstRef, op.dst, dstRef, op.src, nullptr);
          break;
      }
    }
    // Pixels are compared only after the last step. Reading them in between could force a
    // held-back fill out early and bypass the combinations this test is about.
    EXPECT_EQ(dst->Pixels().pixels, dstRef.pixels);
    EXPECT_EQ(sprite->Pixels().pixels, spriteRef.pixels);
  }
}

// A primary surface with its back buffer, made as the system makes them.
class FlipTest : public SurfaceTest {
 protected:
  // The chain is built from the base fixture's platform, which already exists at this point, and
  // is destroyed before it.
  korvel_test::FlippingChain chain{hp};
  // A reference to the chain's own handle, so resetting it in a test drops the chain's ownership
  // and not just a copy.
  Surface& primary = chain.primary;
  Surface& back = chain.back;
};

TEST_F(FlipTest, FlipSwapsPresentsAndShowsTheObserverTheFrame) {
  EXPECT_EQ(primary->Label(), "primary");
  EXPECT_EQ(back->Label(), "backbuffer");
  EXPECT_EQ(primary->Width(), 640);
  EXPECT_EQ(back->Height(), 480);
  ASSERT_EQ(back->BltColorFill(RECT{0, 0, 640, 480}, 0x00112233), DD_OK);
  back->Pixels().At(5, 7) = 0x00FFFFFF;
  // Addresses are taken after the drawing and before the flip, so they identify the two buffers
  // that have to change places.
  const std::uint32_t* backData = back->Pixels().pixels.data();
  const std::uint32_t* frontData = primary->Pixels().pixels.data();
  const std::uint32_t tickBefore = hp.clock.GetTickCount();

  primary->Flip(nullptr, DDFLIP_WAIT);

  // The buffers traded places; nothing was copied.
  EXPECT_EQ(primary->Pixels().pixels.data(), backData);
  EXPECT_EQ(back->Pixels().pixels.data(), frontData);
  EXPECT_EQ(primary->Pixels().At(5, 7), 0x00FFFFFFu);
  EXPECT_EQ(primary->Pixels().At(0, 0), 0x00112233u);
  // The old front buffer was never drawn on, so the back surface now shows its zero pixels.
  EXPECT_TRUE(AllAre(*back, 0));
  EXPECT_EQ(hp.display.Flips(), 1);
  // A flip moves the headless clock on by 16 milliseconds, so time passes without any real
  // waiting.
  EXPECT_EQ(hp.clock.GetTickCount() - tickBefore, 16u);
  ASSERT_EQ(observer.log.back(), "Flip");
  EXPECT_EQ(observer.lastShown.pixels, primary->Pixels().pixels);

  // The same back buffer is handed out again, and a second flip swaps back.
  DDSCAPS2 caps;
  caps.caps = DDSCAPS_BACKBUFFER;
  // The surface objects keep their roles and only their buffers move. Callers may therefore hold
  // on to the back surface across flips.
  EXPECT_EQ(primary->GetAttachedSurface(caps), back);
  primary->Flip(nullptr, DDFLIP_WAIT);
  EXPECT_EQ(primary->Pixels().pixels.data(), frontData);
  EXPECT_EQ(hp.display.Flips(), 2);
}

TEST_F(FlipTest, FlipAndAttachRefuseWhatIsNotAFlippingChain) {
  EXPECT_THROW(back->Flip(nullptr, DDFLIP_WAIT), PlatformError);
  // Naming a target surface is refused even when it is the chain's own back buffer. The accepted
  // calls in these tests pass null.
  EXPECT_THROW(primary->Flip(back.get(), DDFLIP_WAIT), PlatformError);
  DDSCAPS2 caps;
  caps.caps = DDSCAPS_BACKBUFFER;
  EXPECT_THROW(back->GetAttachedSurface(caps), PlatformError);
  caps.caps = DDSCAPS_PRIMARYSURFACE;
  EXPECT_THROW(primary->GetAttachedSurface(caps), PlatformError);
  // The refused flips must not have reached the display.
  EXPECT_EQ(hp.display.Flips(), 0);
}

TEST_F(FlipTest, CloseRequestDuringFlipReleasesEverythingAndEndsTheRun) {
  // As the system's close handler does: drop every surface, then end the run.
  hp.window.CloseRequest = [this] {
    primary.reset();
    back.reset();
    hp.terminator.Terminate(0);
  };
  hp.display.ScheduleInput(1, InputEvent{InputEvent::Kind::Close});
  // A plain pointer adds no owner. A shared copy would keep the primary alive past the handler's
  // reset and delay its release report.
  DirectDrawSurface7* raw = primary.get();
  // Terminate does not return to the flip. RunToExit catches the end of the run and hands back the
  // status given to the handler, here 0.
  const int status = RunToExit([&] { raw->Flip(nullptr, DDFLIP_WAIT); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(primary, nullptr);
  // The frame was shown before the run ended, and both surfaces were released once, afterwards.
  const std::vector<std::string> tail(observer.log.end() - 3, observer.log.end());
  // The order matters: the frame comes first, then the releases in the order the handler made
  // them.
  EXPECT_EQ(tail, (std::vector<std::string>{"Flip", "Release primary", "Release backbuffer"}));
}

TEST_F(FlipTest, CloseRequestIsHandledOnce) {
  int closes = 0;
  hp.window.CloseRequest = [&] { ++closes; };
  // The request is queued before the first flip. This handler does not end the run, so the second
  // flip and DoEvents each get a chance to handle it again and must not.
  hp.input.PushClose();
  primary->Flip(nullptr, DDFLIP_WAIT);
  primary->Flip(nullptr, DDFLIP_WAIT);
  hp.window.DoEvents();
  EXPECT_EQ(closes, 1);
}

}  // namespace
