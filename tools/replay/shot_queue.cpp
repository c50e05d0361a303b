// The pictures' worker threads: a bounded queue of frame copies, each written whole by one thread.
#include "replay/shot_queue.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "replay/png_shot.h"

namespace replay {

// Writes pictures on worker threads fed by a bounded queue. A submitted frame is copied into a
// job; a worker takes it, writes it without holding the lock and returns the pixel buffer for
// reuse. One mutex guards the jobs, the spare buffers, the count of writes under way and the first
// failure, which is reported once, by a later submission or by the finish.
ShotQueue::ShotQueue(unsigned workers)
    : workers_(workers != 0 ? workers : std::clamp(std::thread::hardware_concurrency(), 1u, 8u)),
      maxQueued_(2 * static_cast<std::size_t>(workers_)) {}

ShotQueue::~ShotQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, or a worker about to sleep could miss the wake-up and the join would
    // hang.
    stopping_ = true;
  }
  jobReady_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool ShotQueue::TakeFailure(std::string& why) {
  if (failure_.empty() || failureReported_) return false;
  failureReported_ = true;
  why = failure_;
  return true;
}

bool ShotQueue::Submit(const std::string& path, const platform::Image& frame, std::string& why) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (TakeFailure(why)) return false;
  if (threads_.size() < workers_) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No thread to spare: the ones there are (or this one, below) write the pictures.
    }
  }
  if (threads_.empty()) {
    lock.unlock();
    PngShotWriter png;
    return png.Write(path, frame, why);
  }
  jobTaken_.wait(lock, [&] { return jobs_.size() < maxQueued_; });
  Job job;
  job.path = path;
  if (!spare_.empty()) {
    job.frame = std::move(spare_.back());
    spare_.pop_back();
  }
  // The pixels are copied unlocked so that workers can go on meanwhile.
  lock.unlock();
  job.frame.width = frame.width;
  job.frame.height = frame.height;
  job.frame.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  lock.lock();
  jobs_.push_back(std::move(job));
  lock.unlock();
  jobReady_.notify_one();
  return true;
}

bool ShotQueue::Finish(std::string& why) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A job being written has already left the queue, so both counts matter.
  jobDone_.wait(lock, [&] { return jobs_.empty() && writing_ == 0; });
  return !TakeFailure(why);
}

void ShotQueue::Work() {
  PngShotWriter png;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    // Empty here means stopping; queued pictures are written first.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++writing_;
    lock.unlock();
    jobTaken_.notify_one();
    std::string why;
    const bool ok = png.Write(job.path, job.frame, why);
    lock.lock();
    if (!ok && failure_.empty()) failure_ = why;
    spare_.push_back(std::move(job.frame));
    --writing_;
    jobDone_.notify_all();
  }
}

}  // namespace replay
