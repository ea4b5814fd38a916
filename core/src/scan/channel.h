// A bounded channel from many senders to one receiver: the only thing the
// parse threads and the scanning thread share during a pass.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace lumivore_core::scan {

template <class T>
class BoundedChannel {
 public:
  explicit BoundedChannel(std::size_t capacity) : capacity_(capacity) {}
  BoundedChannel(const BoundedChannel&) = delete;
  BoundedChannel& operator=(const BoundedChannel&) = delete;

  // Waits while the channel is full. False, with the value dropped, once the
  // receiver is gone.
  bool send(T value) {
    std::unique_lock lock(mu_);
    not_full_.wait(lock, [&] { return receiver_gone_ || queue_.size() < capacity_; });
    if (receiver_gone_) return false;
    queue_.push_back(std::move(value));
    not_empty_.notify_one();
    return true;
  }

  // The next value, waiting as long as it takes; none once the senders are
  // done and everything sent has been received.
  std::optional<T> receive() {
    std::unique_lock lock(mu_);
    not_empty_.wait(lock, [&] { return senders_done_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    not_full_.notify_one();
    return value;
  }

  // No more values will be sent.
  void close_senders() {
    std::lock_guard lock(mu_);
    senders_done_ = true;
    not_empty_.notify_all();
  }

  // The receiver stops: waiting and later senders give up, and what is
  // queued is dropped.
  void close_receiver() {
    std::deque<T> dropped;
    {
      std::lock_guard lock(mu_);
      receiver_gone_ = true;
      dropped.swap(queue_);
      not_full_.notify_all();
    }
  }

 private:
  const std::size_t capacity_;
  std::mutex mu_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<T> queue_;
  bool senders_done_ = false;
  bool receiver_gone_ = false;
};

}  // namespace lumivore_core::scan
