/*
 * Turns the flag on at each copy and off when a pending timer fires or on reset. copy always
 * reports a change; the timer and reset report one only when the flag was still on.
 */
#include "workbench/copied_flag.h"

#include <utility>

namespace lumivore::workbench {

CopiedFlag::CopiedFlag(SingleShot single_shot, std::function<void()> changed)
    : single_shot_(std::move(single_shot)), changed_(std::move(changed)) {}

void CopiedFlag::copy() {
  *copied_ = true;
  if (changed_) changed_();
  // The timer holds only a weak pointer, so one firing after the flag is destroyed finds it
  // expired and returns.
  std::weak_ptr<bool> flag = copied_;
  single_shot_(kCopiedFor, [flag, changed = changed_] {
    const std::shared_ptr<bool> alive = flag.lock();
    // Already off from a reset or an earlier timer: no second change is reported.
    if (!alive || !*alive) return;
    *alive = false;
    if (changed) changed();
  });
}

void CopiedFlag::reset() {
  if (!*copied_) return;
  *copied_ = false;
  if (changed_) changed_();
}

}  // namespace lumivore::workbench
