// Where the dashboard gets its data: the store's generation, the quota
// inputs copied on the UI thread, and the load sent to "ui-queries". The
// page only talks to this, so its refresh rule is tested with a fake.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

#include "base/error.h"
#include "dashboard/dash_data.h"

namespace lumivore::store {
class Store;
}

namespace lumivore::dashboard {

using LoadReply = std::function<void(std::optional<lumivore_core::Result<DashData>>)>;

class DashSource {
 public:
  virtual ~DashSource() = default;
  virtual std::uint64_t generation() const = 0;
  // `changed` runs on the UI thread at each store notification, while
  // `receiver` lives.
  virtual void observe(QObject* receiver, std::function<void()> changed) = 0;
  virtual QuotaInputs quota_inputs(std::int64_t now) const = 0;
  // The reply runs on the UI thread, never once `receiver` is gone.
  virtual void load(QObject* receiver, QuotaInputs inputs, std::int64_t now, LoadReply reply) = 0;
};

class StoreDashSource : public DashSource {
 public:
  explicit StoreDashSource(store::Store& store) : store_(store) {}
  std::uint64_t generation() const override;
  void observe(QObject* receiver, std::function<void()> changed) override;
  QuotaInputs quota_inputs(std::int64_t now) const override;
  void load(QObject* receiver, QuotaInputs inputs, std::int64_t now, LoadReply reply) override;

 private:
  store::Store& store_;
};

}  // namespace lumivore::dashboard
