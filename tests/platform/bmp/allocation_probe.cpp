// The test executable's global operator new and delete, recording request sizes for AllocationProbe.
#include "allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so a request made while other files' statics are being built can already
// read it; until a probe arms it, nothing is recorded.
std::atomic<bool> armed{false};
std::atomic<std::size_t> largest{0};

// On a failed exchange `seen` is reloaded with the stored value, so the loop ends either by
// storing `size` or by finding that an equal or larger request got there first.
void Record(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) {
    std::size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
  }
}

void* Allocate(std::size_t size) {
  Record(size);
  // malloc(0) may return null, which would be taken for an exhausted heap, while operator new must
  // give a non-null pointer; hence one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// Pixel buffers ask for aligned storage.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Record(size);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc is asked for a multiple of the alignment: 100 bytes at 64 become 128. Zero would
  // round to zero, so one whole alignment is added.
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0))) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// An exception leaving a noexcept function ends the program, so bad_alloc becomes the null that
// nothrow callers test for.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
// Both malloc and aligned_alloc memory goes back through free, so every form of delete can share
// it.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace bmptest {

AllocationProbe::AllocationProbe() {
  // Cleared before arming, so that a request recorded by this probe is not wiped.
  largest.store(0);
  armed.store(true);
}

AllocationProbe::~AllocationProbe() { armed.store(false); }

std::size_t AllocationProbe::Largest() const { return largest.load(); }

}  // namespace bmptest
