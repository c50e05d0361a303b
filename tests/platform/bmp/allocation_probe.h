// Watches the heap while armed: the largest single allocation a stretch of code makes.
#pragma once

#include <cstddef>

namespace bmptest {

// Replaces the global operator new of the test executable; while a probe lives, every request is
// recorded. One probe at a time, on one thread.
class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  // The largest single request, in bytes, since the probe was made.
  std::size_t Largest() const;
};

}  // namespace bmptest
