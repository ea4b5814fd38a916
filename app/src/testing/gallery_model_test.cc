// The composed gallery hands each of its sections the part of its one model
// that the section shows, and lays the sections out one below the other.
#include "testing/gallery_model.h"

#include <gtest/gtest.h>

#include <QQuickItem>

#include "jobs/pending.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/view_catalogue.h"

namespace lumivore::testing {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;

TEST(Gallery, EverySectionGetsItsOwnPartOfTheOneModel) {
  TempDir home;
  ScopedEnv env;
  // HOME points at the temporary directory, so anything looked up through HOME resolves below it
  // for the length of the test.
  env.set("HOME", home.path().string());
  const ViewEntry* entry = find_view("gallery");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->make_model);
  std::unique_ptr<QObject> made = entry->make_model(home.path() / "data");
  auto* model = qobject_cast<GalleryModel*>(made.get());
  ASSERT_NE(model, nullptr);
  QVariantMap properties;
  properties.insert("model", QVariant::fromValue(made.get()));
  // The guard is set up before the view loads, so warnings from loading, binding or the pending
  // jobs all fail the final check.
  MessageGuard guard;
  auto view = load_view(entry->url(), properties, entry->size);
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  // Waits for pending jobs, such as the controls model's text read, before any section is checked.
  ASSERT_TRUE(jobs::wait_until_idle());
  QQuickItem* root = (*view)->rootObject();
  const struct {
    const char* section;
    QObject* part;
  } cases[] = {
      {"gallery-controls", model->controls()},
      {"gallery-cards", model->cards()},
      {"gallery-charts", model->charts()},
      {"gallery-markdown", model->markdown()},
  };
  qreal bottom = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    QQuickItem* section = find_item(root, c.section);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->property("model").value<QObject*>(), c.part);
    EXPECT_EQ(section->width(), root->width());
    // The sections must stack with no gaps. Each one starts where the earlier heights add up to,
    // and the check after the loop requires the whole stack to fill the entry's height.
    EXPECT_EQ(section->y(), bottom);
    bottom += section->height();
  }
  EXPECT_EQ(bottom, entry->size.height());
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::testing
