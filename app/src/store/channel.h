// An unbounded channel from any number of senders to one receiver: the
// wake-ups of the scanner and the quota thread, and the query jobs. It is
// closed for the receiver once the last sender is gone, and for senders
// once the receiver is gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace lumivore::shell {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<T> queue;
  std::size_t senders = 0;
  bool receiver_gone = false;
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender(const Sender& other) : state_(other.state_) { join(); }
  Sender& operator=(const Sender& other) {
    if (this != &other) {
      leave();
      state_ = other.state_;
      join();
    }
    return *this;
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      leave();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { leave(); }

  // False, with the value dropped, once the receiver is gone.
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mu);
      if (state_->receiver_gone) return false;
      state_->queue.push_back(std::move(value));
    }
    state_->ready.notify_one();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { join(); }

  void join() {
    if (!state_) return;
    std::lock_guard lock(state_->mu);
    ++state_->senders;
  }
  void leave() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mu);
      last = --state_->senders == 0;
    }
    if (last) state_->ready.notify_all();
    state_.reset();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

// What a wait on the receiver found.
enum class Wait { Value, TimedOut, Closed };

template <class T>
struct Received {
  Wait outcome = Wait::Closed;
  std::optional<T> value;  // set for Wait::Value only
};

template <class T>
class Receiver {
 public:
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&&) noexcept = default;
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() {
    if (!state_) return;
    std::deque<T> dropped;  // destroyed outside the lock
    std::lock_guard lock(state_->mu);
    state_->receiver_gone = true;
    dropped.swap(state_->queue);
  }

  // The next value, waiting until `deadline`. Queued values are handed out
  // even after the last sender has gone; only then is the channel closed.
  template <class Clock, class Duration>
  Received<T> wait_until(const std::chrono::time_point<Clock, Duration>& deadline) {
    std::unique_lock lock(state_->mu);
    if (!state_->ready.wait_until(lock, deadline, [&] { return ready_locked(); })) return {Wait::TimedOut, {}};
    return take_locked();
  }

  // The next value, waiting as long as it takes; none once closed.
  std::optional<T> receive() {
    std::unique_lock lock(state_->mu);
    state_->ready.wait(lock, [&] { return ready_locked(); });
    return take_locked().value;
  }

  // The next value if one is queued; never waits.
  std::optional<T> try_receive() {
    std::lock_guard lock(state_->mu);
    if (state_->queue.empty()) return std::nullopt;
    return take_locked().value;
  }

  // Takes every queued value without waiting; returns how many there were.
  std::size_t drain() {
    std::deque<T> taken;
    {
      std::lock_guard lock(state_->mu);
      taken.swap(state_->queue);
    }
    return taken.size();
  }

  // How many values are queued now.
  std::size_t queued() const {
    std::lock_guard lock(state_->mu);
    return state_->queue.size();
  }

  bool closed() const {
    std::lock_guard lock(state_->mu);
    return state_->senders == 0 && state_->queue.empty();
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> make_channel();
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

  bool ready_locked() const { return !state_->queue.empty() || state_->senders == 0; }
  Received<T> take_locked() {
    if (state_->queue.empty()) return {Wait::Closed, {}};
    Received<T> out{Wait::Value, std::move(state_->queue.front())};
    state_->queue.pop_front();
    return out;
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

// The message of a wake-up channel: it carries nothing.
struct Wake {};

}  // namespace lumivore::shell
