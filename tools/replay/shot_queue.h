// Pictures written beside the run: each chosen frame is copied at its flip and written by a worker
// thread, one whole file per thread, so the files are byte for byte what writing them in turn gives.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/image.h"

namespace replay {

class ShotQueue {
 public:
  // `workers` threads at most (0: one per processor, up to eight); none are started before the
  // first picture.
  explicit ShotQueue(unsigned workers = 0);
  ~ShotQueue();
  ShotQueue(const ShotQueue&) = delete;
  ShotQueue& operator=(const ShotQueue&) = delete;

  // Queues a copy of `frame` to be written to `path`, waiting while the queue is full. False, with
  // the reason, once a picture queued earlier could not be written (that failure is then reported).
  bool Submit(const std::string& path, const platform::Image& frame, std::string& why);
  // Waits until every queued picture is written. False with the first failure not yet reported.
  bool Finish(std::string& why);

 private:
  struct Job {
    std::string path;
    platform::Image frame;
  };
  void Work();
  bool TakeFailure(std::string& why);  // with the lock held

  unsigned workers_;
  std::size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable jobReady_, jobTaken_, jobDone_;
  std::deque<Job> jobs_;
  std::vector<platform::Image> spare_;  // buffers of written frames, for the next copies
  std::size_t writing_ = 0;
  bool stopping_ = false;
  std::string failure_;
  bool failureReported_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace replay
