/*
 * Checks that making and releasing view models, including one freed by its parent and one deleted
 * from its own changed signal, returns the live count to where it started.
 */
#include "views/view_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <memory>

#include "jobs/pending.h"

namespace lumivore::views {
namespace {

TEST(ViewModel, MakingAndReleasingReturnsTheLiveCountToItsStart) {
  const int start = ViewModel::live_count();
  for (int round = 0; round < 3; ++round) {
    auto owner = std::make_unique<ViewModel>();
    new ViewModel(owner.get());  // owned by its parent
    EXPECT_EQ(ViewModel::live_count(), start + 2);
    owner.reset();
    EXPECT_EQ(ViewModel::live_count(), start);
  }
  EXPECT_EQ(ViewModel::live_count(), start);

  // Released after the current update, from its own signal.
  auto* model = new ViewModel;
  QPointer<ViewModel> watch(model);
  QObject::connect(model, &ViewModel::changed, model, &QObject::deleteLater);
  model->notify();
  EXPECT_EQ(ViewModel::live_count(), start + 1);
  // changed fires only once the posted job runs. deleteLater then needs the deferred-delete events
  // delivered before the pointer becomes null.
  ASSERT_TRUE(jobs::wait_until_idle());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(ViewModel::live_count(), start);
}

}  // namespace
}  // namespace lumivore::views
