// The retained compositor behind each surface: drawing is recorded, not done at once, and carried out
// when the surface's pixels are asked for, writing only where the new list differs from the one the
// pixels hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/presented_frame.h"
#include "platform/rect.h"
#include "soft/draw_list.h"

namespace platform {

class DamageCheck;
class RetainedCompositor;
class TextRenderer;
struct OpaqueRuns;

// The frame a flip presents: its pixels composed only when someone asks, its damage found only when
// someone asks, against the frame shown before it.
class ShownFrame final : public PresentedFrame {
 public:
  ShownFrame(const RetainedCompositor& primary, DrawView previous, DrawView current)
      : primary_(primary), previous_(std::move(previous)), current_(std::move(current)) {}
  const Image& Pixels() const override;
  const FrameDamage& Damage() const override;

 private:
  const RetainedCompositor& primary_;
  DrawView previous_;
  DrawView current_;
  mutable bool damageFound_ = false;
  mutable FrameDamage damage_;
};

// One surface's pixels and the operations recorded on them.
class RetainedCompositor {
 public:
  // Pixels of width x height (0 a side where negative), not yet started: Start gives them their
  // first content.
  RetainedCompositor(TextRenderer& text, int width, int height);
  ~RetainedCompositor();
  RetainedCompositor(const RetainedCompositor&) = delete;
  RetainedCompositor& operator=(const RetainedCompositor&) = delete;

  // A new content number and a new list over the pixels as they are.
  void Start();
  // The pixels replaced by `image` (a picture just loaded), as a new content.
  void Load(Image image);
  // Before the surface goes: blits recorded from it are drawn while it can still be read, and its
  // own pending blits leave their sources' reader lists.
  void Release();

  int Width() const { return pixels_->width; }
  int Height() const { return pixels_->height; }
  // A number for the pixels as they are: a new one after every change, never the same twice.
  std::uint64_t ContentNumber() const { return contentNumber_; }
  // The pixels with every operation so far carried out.
  const Image& Pixels() const {
    Settle();
    return *pixels_;
  }
  // The same, writable: every operation is carried out at once from then on, and the opaque-run
  // shortcut of keyed blits from these pixels is off for good.
  Image& Pin();

  // Every mutator calls this first, before it changes anything: surfaces whose recorded blits read
  // this one draw them now, while the pixels are as those blits expect, and what was derived from
  // the pixels (the opaque runs, the content number) is dropped.
  void InvalidateCaches();
  // Records an operation (the caches already invalidated).
  void Record(DrawOp op);
  // A stretch within these pixels, done at once over pixels brought up to date; the list starts
  // anew after it.
  void BlitWithin(const RECT& dstRect, const RECT& srcRect, const std::uint32_t* key);

  // A flip: the two swap their pixels and recorded content. Then the frame the primary (this one)
  // now shows, against the frame it showed before.
  void SwapWith(RetainedCompositor& back);
  ShownFrame NextShownFrame();
  // The damage check's comparison of the shown frame with a full composition; aborts the process
  // at the first pixel that differs.
  void CheckShownFrame(const PresentedFrame& frame);

  // For the damage check: the list the pixels are to show, and that list carried out in full on
  // `image` (swapped in for the pixels meanwhile).
  const DrawList& List() const;
  void ComposeAllInto(std::unique_ptr<Image>& image);

 private:
  struct Content;
  // Carries out the operations recorded since the pixels were last brought up to date.
  void Settle() const;
  // Runs ops [first, last) of the list onto the pixels, each clipped to `clip`.
  void Execute(const DrawList& list, std::size_t first, std::size_t last, const RECT& clip) const;
  void ExecuteBlit(const DrawOp& op, const RECT& clip, const std::uint32_t* fill) const;
  void ExecuteText(const DrawOp& op, const RECT& clip) const;
  // The opaque runs of these pixels for `key`, found now if need be; null where they are not kept.
  const OpaqueRuns* RunsFor(std::uint32_t key) const;
  // Starts a new list over the pixels as they are now (which must be up to date).
  void Rebase();
  // Enters or leaves this compositor in the reader lists of the sources its unexecuted blits read.
  void RegisterPending(bool enter);
  void AddReader(RetainedCompositor* reader);
  void RemoveReader(RetainedCompositor* reader);
  bool Pinned() const;

  TextRenderer& text_;
  std::unique_ptr<Image> pixels_;
  // What the pixels are to be, and how far pixels_ has got; swapped with pixels_ by a flip.
  std::unique_ptr<Content> content_;
  // Compositors with recorded blits from this one that are not carried out yet (one entry per blit).
  std::vector<RetainedCompositor*> readers_;
  std::uint64_t contentNumber_ = 0;
  // Where these pixels are opaque for a key, found at their first unscaled keyed blit as a source
  // and dropped whenever the pixels or the key change.
  mutable std::unique_ptr<OpaqueRuns> runs_;
  bool runsAllowed_ = true;  // false once writable pixels have been handed out
  DrawView shown_;                      // a primary's: the content of the frame shown last
  std::unique_ptr<DamageCheck> check_;  // a primary's, once the damage check has run
};

}  // namespace platform
