/*
 * Turns a shared DashData snapshot into four QVariantList row sets for QML: model ranks, project
 * ranks, quota shares and recent calls, with each row a map of finished display strings. Every
 * data change goes through set_data, which replaces the snapshot and calls rebuild. rebuild clears
 * and refills all four lists, then emits listsChanged and notify once. The narrow flag is separate
 * state that only re-emits those signals. Project clicks are mapped back to the current snapshot's
 * top_projects by row index, so the QML row order must match top_projects.
 */
#include "dashboard/dash_lists.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

#include "dashboard/dash_text.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "tray/tray_texts.h"

namespace lumivore::dashboard {
namespace {

// Share is the row's tokens as a percent of divisor, e.g. 250 tokens of a 1000 divisor gives 25.
QVariantMap rank(const QString& name, std::int64_t tokens, double cost, double divisor) {
  return {{QStringLiteral("name"), name},
          {QStringLiteral("tokens"), q(ui::format_count(tokens))},
          {QStringLiteral("cost"), q(ui::format_usd(cost))},
          {QStringLiteral("share"), q(share_text(static_cast<double>(tokens) / divisor * 100))}};
}

}  // namespace

// Starting from an empty snapshot keeps data_ non-null, so the lists exist and projectClicked has
// something to check before the first set_data.
DashLists::DashLists(QObject* parent) : ViewModel(parent), data_(std::make_shared<const DashData>()) { rebuild(); }

void DashLists::set_data(std::shared_ptr<const DashData> data) {
  data_ = std::move(data);
  rebuild();
}

void DashLists::set_narrow(bool narrow) {
  // An unchanged value returns early, so no signal fires.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  Q_EMIT listsChanged();
  notify();
}

void DashLists::projectClicked(int row) {
  // The row is checked against the same snapshot projects_ was built from; rebuild keeps one map
  // per top_projects entry in order, so the indices line up.
  if (row < 0 || static_cast<std::size_t>(row) >= data_->top_projects.size()) return;
  const auto& project = data_->top_projects[static_cast<std::size_t>(row)];
  // A project without a path is shown with clickable false and emits nothing here.
  if (project.path.empty()) return;
  Q_EMIT scopeProject(shell::ScopeProjectEvent{project.path});
}

void DashLists::rebuild() {
  const DashData& d = *data_;
  // With today_tokens 0 the divisor is 1, so each share becomes the row's raw token count times
  // 100 rather than a division by zero.
  const double divisor = std::max(static_cast<double>(d.today_tokens), 1.0);
  models_.clear();
  for (const auto& row : d.top_models) {
    // An empty model name is replaced by a fixed placeholder label.
    models_.push_back(rank(row.name.empty() ? QStringLiteral("(未知)") : q(row.name), row.tokens, row.cost, divisor));
  }
  projects_.clear();
  for (const auto& row : d.top_projects) {
    QVariantMap map = rank(q(row.name), row.tokens, row.cost, divisor);
    map.insert(QStringLiteral("clickable"), !row.path.empty());
    projects_.push_back(map);
  }
  shares_.clear();
  for (const auto& row : d.quota_shares) {
    // points is a percentage. fraction divides it by 100 and clamps to 0..1 for the bar, so 130
    // points gives 1.0 while the share text keeps the full value. Over rows also get an
    // explanatory tooltip.
    const bool over = quota_points_over(row.points);
    shares_.push_back(QVariantMap{{QStringLiteral("name"), q(row.project)},
                                  {QStringLiteral("agent"), static_cast<int>(row.agent.ordinal())},
                                  {QStringLiteral("agentLabel"), q(tray::short_name(row.agent))},
                                  {QStringLiteral("fraction"), std::clamp(row.points / 100, 0.0, 1.0)},
                                  {QStringLiteral("share"), q(quota_points_text(row.points))},
                                  {QStringLiteral("tip"), over ? QStringLiteral("跨过一次周重置，分摊后超过 100%") : QString()}});
  }
  recent_.clear();
  for (const auto& call : d.recent_calls) {
    // total counts input, output and cache reads, and cache is the percent of cache reads in it, 0
    // when total is 0; e.g. 100 in, 50 out and 850 cache reads give total 1000 and 85%.
    const std::int64_t total = call.input + call.output + call.cache_reads;
    const double cache = total >= 1 ? static_cast<double>(call.cache_reads) / static_cast<double>(total) * 100 : 0;
    const QString model = q(call.model);
    const QString project = q(call.project);
    // The tip joins model and project with a dot unless project is empty. cache is rounded to a
    // whole percent, and below 50 it takes the warning tone.
    recent_.push_back(QVariantMap{
        {QStringLiteral("time"), q(local_time_text(call.ts, "%H:%M:%S"))},
        {QStringLiteral("agent"), static_cast<int>(call.agent.ordinal())},
        {QStringLiteral("model"), model},
        {QStringLiteral("project"), project},
        {QStringLiteral("tip"), project.isEmpty() ? model : model + QStringLiteral(" · ") + project},
        {QStringLiteral("tokens"), q(ui::format_count(total))},
        {QStringLiteral("cache"), QString::number(std::round(cache), 'f', 0) + QLatin1Char('%')},
        {QStringLiteral("cacheTone"), cache < 50 ? QStringLiteral("warning") : QStringLiteral("text_muted")},
        {QStringLiteral("cost"), q(ui::format_usd(call.cost))}});
  }
  // Emitted once after all four lists are rebuilt, so QML reads a consistent set.
  Q_EMIT listsChanged();
  notify();
}

}  // namespace lumivore::dashboard
