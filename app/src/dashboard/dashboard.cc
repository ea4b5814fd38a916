/*
 * Drives the dashboard page from a DashSource. refresh asks the source for a document, and
 * apply_reply records the store generation and local minute that the document answered. apply_data
 * then hands that one shared document to the charts and lists panels, and rebuild_page turns it
 * into the page's texts, quota lines and agent cards. loading_ and reload_pending_ keep one load
 * in flight and fold any refreshes made during it into one more. The refresh timer reloads when
 * needed and re-renders the time-dependent texts, and the swim timer advances the pulse.
 */
#include "dashboard/dashboard.h"

#include <QVariantMap>

#include <cstdio>

#include "app_state/perf.h"
#include "dashboard/dash_page.h"
#include "dashboard/dash_text.h"
#include "format/clock.h"
#include "format/numbers.h"
#include "format/qt_text.h"
#include "theme/theme.h"

namespace lumivore::dashboard {
namespace {

// Returns the minute of the local hour, 0 to 59, or 0 when the time has no local form.
// loaded_minute_ starts at 99, which no call returns, so the first comparison always differs.
int local_minute(std::int64_t ms) {
  const std::string text = local_time_text(ms, "%M");
  return text.empty() ? 0 : std::stoi(text);
}

QString tone_of(Level level) {
  switch (level) {
    case Level::Danger: return QStringLiteral("danger");
    case Level::Warning: return QStringLiteral("warning");
    case Level::Muted: return QStringLiteral("text_muted");
    case Level::Normal: break;
  }
  return QStringLiteral("text");
}

bool reduce_motion() { return theme::Theme::instance().reduce_motion(); }

// Seconds since the first call: the pulse's phase.
double process_seconds() {
  // A function-local static that is set on the first call, so the phase starts at 0 there.
  static const auto start = ui::steady_now();
  return std::chrono::duration<double>(ui::steady_now() - start).count();
}

}  // namespace

Dashboard::Dashboard(std::unique_ptr<DashSource> source, DashClocks clocks, QObject* parent)
    : ViewModel(parent), source_(std::move(source)), data_(std::make_shared<const DashData>()) {
  // New data shows as soon as the store has it, not at the next tick.
  if (source_) source_->observe(this, [this] { refresh(false); });
  // Re-emits the lists panel's project scope as this page's own signal.
  connect(&lists_, &DashLists::scopeProject, this, &Dashboard::scopeProject);
  refresh_timer_.setInterval(clocks.refresh);
  swim_timer_.setInterval(clocks.swim);
  connect(&refresh_timer_, &QTimer::timeout, this, &Dashboard::refresh_tick);
  connect(&swim_timer_, &QTimer::timeout, this, &Dashboard::swim_tick);
  refresh_timer_.start();
  swim_timer_.start();
  // Fills the page from the empty starting document so every property has a value before the first
  // reply. refresh(true) then loads whatever the generation and minute are.
  rebuild_page();
  refresh(true);
}

void Dashboard::refresh(bool force) {
  if (!source_) return;
  const std::int64_t now = ui::now_ms();
  const int minute = local_minute(now);
  const std::uint64_t generation = source_->generation();
  // Generation and minute are read here and captured for the reply. If the store changes during
  // the load, seen_generation_ stays behind and the next refresh loads again.
  if (!refresh_needed(force, generation, seen_generation_, minute, loaded_minute_)) return;
  // Only one load runs at a time. Any number of refreshes during it set the same flag, which leads
  // to at most one more load.
  if (loading_) {
    reload_pending_ = true;
    return;
  }
  loading_ = true;
  source_->load(this, source_->quota_inputs(now), now,
                [this, generation, minute](std::optional<lumivore_core::Result<DashData>> reply) {
                  apply_reply(std::move(reply), generation, minute);
                });
}

void Dashboard::apply_reply(std::optional<lumivore_core::Result<DashData>> reply, std::uint64_t generation, int minute) {
  // Cleared first so that the queued refresh below can start a load.
  loading_ = false;
  // An error keeps the current document and leaves seen_generation_ unchanged, so the next refresh
  // retries.
  if (reply && !*reply) {
    std::fprintf(stderr, "[dashboard] %s\n", reply->error().to_string().c_str());
  } else if (reply) {
    seen_generation_ = generation;
    loaded_minute_ = minute;
    loaded_at_ = ui::now_ms();
    apply_data(std::make_shared<const DashData>(std::move(*reply).value()));
  }
  // An empty reply also reaches here. The queued refresh is unforced, so it loads only if the
  // generation or minute has moved since the recorded one.
  if (reload_pending_) {
    reload_pending_ = false;
    refresh(false);
  }
}

void Dashboard::apply_data(std::shared_ptr<const DashData> data) {
  data_ = std::move(data);
  // Set here only when no reply has set it, as when a page without a source is handed a document
  // directly.
  if (!loaded_at_) loaded_at_ = ui::now_ms();
  // Both panels and the page read the same const document.
  charts_.set_data(data_);
  lists_.set_data(data_);
  rebuild_page();
}

void Dashboard::refresh_tick() {
  refresh(false);
  // Rebuilt even when no load happens, because the ago and time-left texts depend on the current
  // time.
  rebuild_page();
}

void Dashboard::swim_tick() {
  if (!should_swim(perf::swim_mode(), window_active_, shown_, reduce_motion(), data_->live, ui::now_ms())) return;
  update_pulse();
}

void Dashboard::update_pulse() {
  const qreal next = dashboard::pulse(process_seconds(), reduce_motion());
  if (next == pulse_) return;
  pulse_ = next;
  Q_EMIT pulseChanged();
}

void Dashboard::set_window_active(bool active) {
  if (active == window_active_) return;
  window_active_ = active;
  Q_EMIT inputsChanged();
}

void Dashboard::set_shown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  Q_EMIT inputsChanged();
}

void Dashboard::set_content_width(qreal width) {
  if (width == content_width_) return;
  content_width_ = width;
  // Narrowness changes the lists' layout, so their height is recomputed. pageChanged is emitted
  // because listsHeight notifies on it.
  lists_.set_narrow(is_narrow(width));
  lists_height_ = dashboard::lists_height(*data_, lists_.narrow());
  Q_EMIT inputsChanged();
  Q_EMIT pageChanged();
}

void Dashboard::cardClicked(int agent) {
  // A negative int becomes a huge unsigned ordinal when cast. If from_ordinal rejects it or the
  // sign check fails, no event is sent.
  if (const auto a = Agent::from_ordinal(static_cast<std::size_t>(agent)); a && agent >= 0) {
    Q_EMIT scopeAgent(shell::ScopeAgentEvent{*a});
  }
}

void Dashboard::chipClicked(const QString& key) { Q_EMIT openSession(shell::OpenSessionEvent{key.toStdString()}); }

void Dashboard::rebuild_page() {
  // All texts come from one document and one reading of the clock, so they agree with each other.
  const DashData& d = *data_;
  const std::int64_t now = ui::now_ms();
  const std::int64_t now_s = now / 1000;
  updated_ = loaded_at_ ? q(local_time_text(*loaded_at_)) + QStringLiteral(" 更新") : QString();
  today_ = q(ui::format_count(d.today_tokens));
  today_value_ = today_sum(d);
  yesterday_value_ = yesterday_same_time(d);
  // The text truncates yesterday's figure to a whole count, while yesterday_value_ keeps it
  // unrounded.
  compare_ = QStringLiteral("较昨日同时段 ") + q(ui::format_count(static_cast<std::int64_t>(yesterday_value_)));
  running_ = QStringLiteral("%1 个项目").arg(running_projects(d, now));
  last_hour_ = q(ui::format_count(static_cast<std::int64_t>(last_hour(d))));
  usd_ = q(ui::format_usd(d.today_cost_total));
  calls_ = q(dashboard::calls_text(d.today_calls));

  quota_lines_.clear();
  // Two passes put the short-window rows before the weekly ones. Each id keeps the row's index in
  // quota_rows, so ids stay unique across both groups.
  for (const bool short_window : {true, false}) {
    QVariantList entries;
    for (std::size_t i = 0; i < d.quota_rows.size(); ++i) {
      const QuotaRow& row = d.quota_rows[i];
      if (row.short_window != short_window) continue;
      // The time-left text needs both a remaining figure and a known reset time. The tip is built
      // in every case and may be empty.
      const bool timed = row.remaining && row.resets_at >= 1;
      entries.push_back(QVariantMap{
          {QStringLiteral("id"), QStringLiteral("quota-%1").arg(i)},
          {QStringLiteral("agent"), static_cast<int>(row.agent.ordinal())},
          {QStringLiteral("label"), row.label ? q(*row.label) : QString()},
          {QStringLiteral("value"), q(remaining_text(row.remaining))},
          {QStringLiteral("tone"), tone_of(remaining_level(row.remaining))},
          {QStringLiteral("left"), timed ? q(format_duration_short(row.resets_at, now_s)) : QString()},
          {QStringLiteral("tip"), q(reset_time_text(row, now_s))},
          {QStringLiteral("dim"), row.note.has_value()}});
    }
    // A group with no rows is left out, so no empty heading appears.
    if (entries.isEmpty()) continue;
    quota_lines_.push_back(QVariantMap{{QStringLiteral("label"), short_window ? QStringLiteral("5 小时") : QStringLiteral("本周")},
                                       {QStringLiteral("entries"), entries}});
  }

  cards_.clear();
  for (const AgentCard& card : agent_cards(d, now)) {
    const QString count = q(ui::format_count(card.rate));
    QVariantList spark;
    if (card.series) {
      for (const double v : *card.series) spark.push_back(v);
    }
    // An idle card reads "停 <ago> ·" before the project, and a running one reads "· <rate>/分钟"
    // after it. lit is also on whenever swimming is set to Always. sparkCount is bucket_now + 1,
    // capped at kBuckets (bucket_now 5 gives 6), or 0 when there is no series.
    cards_.push_back(QVariantMap{
        {QStringLiteral("id"), QStringLiteral("agent-card-%1").arg(card.agent.ordinal())},
        {QStringLiteral("agent"), static_cast<int>(card.agent.ordinal())},
        {QStringLiteral("agentId"), q(card.agent.id())},
        {QStringLiteral("name"), q(card.agent.display_name())},
        {QStringLiteral("today"), q(ui::format_count(static_cast<std::int64_t>(card.today)))},
        {QStringLiteral("running"), card.running},
        {QStringLiteral("lit"), card.running || perf::swim_mode() == perf::Swim::Always},
        {QStringLiteral("project"), q(card.latest.label)},
        {QStringLiteral("key"), q(card.latest.session_key)},
        {QStringLiteral("before"), card.running ? QString() : QStringLiteral("停 ") + q(format_ago(card.latest.last_active, now)) + QStringLiteral(" ·")},
        {QStringLiteral("after"), card.running ? QStringLiteral("· ") + count + QStringLiteral("/分钟") : QString()},
        {QStringLiteral("spark"), spark},
        {QStringLiteral("sparkCount"), card.series ? static_cast<int>(std::min<std::size_t>(d.bucket_now + 1, kBuckets)) : 0}});
  }
  lists_height_ = dashboard::lists_height(d, lists_.narrow());
  update_pulse();
  Q_EMIT pageChanged();
  notify();
}

}  // namespace lumivore::dashboard
