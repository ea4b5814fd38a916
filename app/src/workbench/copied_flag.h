// The "copied" state of the resume button: on at each copy, off when any
// copy's 1.5 s have passed, so a copy soon after another goes off early.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace lumivore::workbench {

inline constexpr std::chrono::milliseconds kCopiedFor{1500};

// Runs the callback once after the delay; the application's uses
// QTimer::singleShot, tests fire it themselves.
using SingleShot = std::function<void(std::chrono::milliseconds delay, std::function<void()> callback)>;

class CopiedFlag {
 public:
  // `changed` runs whenever the flag changes.
  CopiedFlag(SingleShot single_shot, std::function<void()> changed);

  bool copied() const { return *copied_; }
  void copy();
  // Another session opened: the flag goes off at once.
  void reset();

 private:
  SingleShot single_shot_;
  std::function<void()> changed_;
  // Shared with the pending timers, which may outlive the flag.
  std::shared_ptr<bool> copied_ = std::make_shared<bool>(false);
};

}  // namespace lumivore::workbench
