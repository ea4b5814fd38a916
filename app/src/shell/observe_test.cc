/*
 * Checks the two connection helpers against fake emitters and entities. The observe test emits
 * directly and drops each side in turn. The subscribe tests post events that only arrive once the
 * event loop is turned by hand through run_turns.
 */
#include "shell/observe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "shell/fake_emitters.h"

namespace lumivore::shell {
namespace {

// Several turns are needed because a forwarded event is queued twice: once to the dashboard, then
// again to the workbench.
void run_turns() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(Observe, EndsSilentlyWithEitherSide) {
  auto store = std::make_unique<FakeEntity>();
  auto view = std::make_unique<FakeEntity>();
  auto guide = std::make_unique<FakeEntity>();
  int view_runs = 0;
  int guide_runs = 0;
  observe(store.get(), view.get(), [&](FakeEntity&) { ++view_runs; });
  observe(store.get(), guide.get(), [&](FakeEntity&) { ++guide_runs; });
  Q_EMIT store->changed();
  guide.reset();
  Q_EMIT store->changed();
  view.reset();
  Q_EMIT store->changed();
  // The first emit reaches both, the second only the view and the third neither, which gives 2 and
  // 1.
  EXPECT_EQ(view_runs, 2);
  EXPECT_EQ(guide_runs, 1);
  auto observer = std::make_unique<FakeEntity>();
  observe(store.get(), observer.get(), [&](FakeEntity&) { ++view_runs; });
  // Destroying the store emits nothing, so the count stays at 2.
  store.reset();
  EXPECT_EQ(view_runs, 2);
}

TEST(Subscribe, EventsArriveAfterTheEmittingUpdateAndForwardOnce) {
  FakeEmitter lists;
  FakeEmitter dashboard;
  FakeEntity workbench;
  std::vector<std::string> received;
  // The dashboard forwards its lists' event as its own; the workbench
  // subscribes to the dashboard only.
  subscribe(&lists, &FakeEmitter::scopeProject, &dashboard,
            [](FakeEmitter& self, const ScopeProjectEvent& event) { Q_EMIT self.scopeProject({event.project}); });
  subscribe(&dashboard, &FakeEmitter::scopeProject, &workbench,
            [&](FakeEntity&, const ScopeProjectEvent& event) { received.push_back(event.project); });
  Q_EMIT lists.scopeProject({"/src/app"});
  EXPECT_TRUE(received.empty()) << "not inside the emitting update";
  run_turns();
  EXPECT_EQ(received, std::vector<std::string>{"/src/app"});
}

TEST(Subscribe, AGoneSubscriberGetsNothing) {
  FakeEmitter guide;
  auto workbench = std::make_unique<FakeEntity>();
  int runs = 0;
  subscribe(&guide, &FakeEmitter::onboardingDone, workbench.get(), [&](FakeEntity&, const OnboardingEvent&) { ++runs; });
  Q_EMIT guide.onboardingDone({});
  // The event is already queued, and deleting the subscriber before the loop runs drops it.
  workbench.reset();
  run_turns();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace lumivore::shell
