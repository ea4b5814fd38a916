// The searchable select's list: filtering, the highlight and its reset.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "controls/select_filter_model.h"

namespace lumivore::controls {
namespace {

// Collects the shown labels in row order through label().
QStringList labels(const SelectFilterModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) out.append(model.label(row));
  return out;
}

TEST(SelectFilterModel, FiltersCaseInsensitivelyInOrder) {
  SelectFilterModel model;
  // The tester checks the model's consistency on each reset that the query changes below cause,
  // and fails the test at once.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.set_items({"claude-opus-4", "gpt-5-codex", "Claude-Sonnet-4", "gemini-2.5-pro"});
  const struct {
    QString query;
    QStringList shown;
  } cases[] = {
      {"", {"claude-opus-4", "gpt-5-codex", "Claude-Sonnet-4", "gemini-2.5-pro"}},
      {"   ", {"claude-opus-4", "gpt-5-codex", "Claude-Sonnet-4", "gemini-2.5-pro"}},
      {"CLAUDE", {"claude-opus-4", "Claude-Sonnet-4"}},
      {" 4 ", {"claude-opus-4", "Claude-Sonnet-4"}},
      {"xyz", {}},
  };
  for (const auto& c : cases) {
    model.set_query(c.query);
    EXPECT_EQ(labels(model), c.shown) << c.query.toStdString();
    // Every new query puts the highlight on row 0, or on -1 when nothing matches.
    EXPECT_EQ(model.highlight(), c.shown.isEmpty() ? -1 : 0);
  }
}

TEST(SelectFilterModel, HighlightMovesWithinTheRowsAndResetsToTheMarkedEntry) {
  SelectFilterModel model;
  model.set_items({"a1", "b2", "a3", "a4"});
  model.set_marked(2);
  model.resetHighlight();
  // With no query all four rows show, so marked source index 2 is also row 2.
  EXPECT_EQ(model.highlight(), 2);
  model.moveHighlight(1);
  model.moveHighlight(1);
  EXPECT_EQ(model.highlight(), 3);  // held at the end
  // Query "a" keeps a1, a3 and a4 and moves the highlight to the first match.
  model.set_query("a");
  EXPECT_EQ(model.highlight(), 0);
  model.moveHighlight(-1);
  EXPECT_EQ(model.highlight(), 0);  // held at the start
  model.resetHighlight();
  EXPECT_EQ(model.highlight(), 1);  // "a3" is the second match
  EXPECT_EQ(model.sourceIndex(1), 2);
  model.set_query("b");
  model.resetHighlight();
  EXPECT_EQ(model.highlight(), 0);  // marked entry filtered out: the first row
  model.set_query("zz");
  // With no rows, moving is a no-op and the reset finds nothing, leaving -1.
  model.moveHighlight(1);
  model.resetHighlight();
  EXPECT_EQ(model.highlight(), -1);
  EXPECT_EQ(model.sourceIndex(0), -1);
  EXPECT_EQ(model.label(0), "");
}

TEST(SelectFilterModel, TheMatchRuleIsReplaceable) {
  SelectFilterModel model;
  model.set_items({"alpha", "beta", "gamma"});
  // A prefix rule: "beta" and "gamma" contain "a" but don't start with it, so only "alpha"
  // remains.
  model.set_match([](const QString& label, const QString& query) { return label.startsWith(query); });
  model.set_query("a");
  EXPECT_EQ(labels(model), QStringList{"alpha"});
}

}  // namespace
}  // namespace lumivore::controls
