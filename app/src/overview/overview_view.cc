/*
 * Serves the overview page to QML. Every trigger (activation, a width change, a range choice, a
 * Store change, the wake-up, a finished load) ends in show(). While the page is active, show()
 * lets check_freshness decide for the selected range whether to keep its result, start a load or
 * arm the wake timer, and then rebuilds the QML lists. A load runs through jobs::run_job and
 * returns in apply_result. That step either records a per-range failure or stores the new result,
 * writes all results through the cache writer, and shows again. Clicks map QML indices back onto
 * page_ rows and leave as shell events.
 */
#include "overview/overview_view.h"

#include <cstdio>
#include <utility>

#include <QMetaProperty>

#include "format/clock.h"
#include "jobs/run_job.h"
#include "overview/text_cat.h"
#include "store/store.h"
#include "style/fonts.h"

namespace lumivore::overview {

namespace {

// Seeded results count as loaded this long ago: as old as the longest
// interval, so the first showing reloads the selected range at once.
constexpr std::chrono::seconds kSeedAge{300};

// QML reads the rows as plain objects: a gadget's properties become a map,
// and lists of gadgets lists of maps.
QVariant plain(const QVariant& value) {
  // Nested lists are converted item by item, so a list of gadgets reaches QML as a list of maps.
  if (value.metaType().id() == QMetaType::QVariantList) {
    QVariantList list = value.toList();
    for (QVariant& item : list) item = plain(item);
    return list;
  }
  const QMetaObject* meta = value.metaType().metaObject();
  // Anything that is not a gadget is returned unchanged.
  if (meta == nullptr || !(value.metaType().flags() & QMetaType::IsGadget)) return value;
  QVariantMap map;
  // Starting at propertyOffset takes only the gadget's own properties, not those declared by a
  // base gadget.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    // Each property value is converted again, so gadgets and lists nested inside a row also arrive
    // as maps and lists.
    map.insert(QString::fromUtf8(property.name()), plain(property.readOnGadget(value.constData())));
  }
  return map;
}

template <class T>
QVariantList variants(const std::vector<T>& items) {
  QVariantList out;
  out.reserve(static_cast<qsizetype>(items.size()));
  for (const T& item : items) out.push_back(plain(QVariant::fromValue(item)));
  return out;
}

}  // namespace

// An injected cache writer is used when the source carries one; otherwise a writer is made for the
// data directory's cache path.
OverviewView::OverviewView(OverviewSource source, QObject* parent)
    : ViewModel(parent),
      source_(std::move(source)),
      writer_(source_.cache ? source_.cache : std::make_shared<CacheWriter>(cache_path(source_.data_dir))) {
  // The cache file is read synchronously. Seeding takes the current switched-off agents and stamps
  // every entry as loaded kSeedAge ago.
  results_ = seed(load_cache_file(cache_path(source_.data_dir)), source_.agents_off(), ui::steady_now() - kSeedAge);
  // Single-shot: each ArmWake starts one wait, and wake() stops the timer and clears
  // wake_pending_.
  wake_timer_.setSingleShot(true);
  connect(&wake_timer_, &QTimer::timeout, this, &OverviewView::wake);
}

std::unique_ptr<OverviewView> OverviewView::for_store(store::Store& store, std::shared_ptr<CacheWriter> cache,
                                                     QObject* parent) {
  auto view = std::make_unique<OverviewView>(store_source(store, std::move(cache)), parent);
  // The view is the connection's context, so Qt drops the connection when the view is destroyed.
  connect(&store, &store::Store::changed, view.get(), &OverviewView::store_changed);
  return view;
}

int OverviewView::body() const {
  if (!shown_) return 0;
  // The empty state needs an all-time document (range_days 0) with no sessions and no tokens. A
  // ranged document of zeros still shows its sections.
  if (shown_->sessions == 0 && shown_->tokens == 0 && shown_->range_days == 0) return 1;
  return 2;
}

QString OverviewView::caption() const {
  if (!shown_ || shown_->first_day.empty()) return {};
  return QString::fromStdString(
      cat(shown_->first_day, " 起 · ", shown_->days, " 天 · ", shown_->agents, " 家 agent"));
}

QFont OverviewView::model_font() const { return style::mono_font(12); }

void OverviewView::set_active(bool active) {
  // The setters return early when nothing changes, so repeated QML writes cause no showing and no
  // notify.
  if (active_ == active) return;
  active_ = active;
  show();
}

void OverviewView::set_viewport_width(double width) {
  if (viewport_width_ == width) return;
  viewport_width_ = width;
  show();
}

void OverviewView::setRange(int index) {
  const std::optional<OverviewRange> range = range_of_index(index);
  // An index that maps to no range, or to the range already selected, is ignored.
  if (!range || *range == range_) return;
  range_ = *range;
  show();
}

void OverviewView::store_changed() { show(); }

void OverviewView::wake() {
  wake_pending_ = false;
  wake_timer_.stop();
  show();
}

void OverviewView::show() {
  // A hidden page starts no load and keeps its old shown_, but still notifies.
  if (active_) {
    ensure_fresh();
    const auto& result = results_[static_cast<std::size_t>(range_)];
    // If the selected range has no result yet, shown_ keeps the previous document, so switching to
    // an unloaded range leaves the last figures on screen.
    if (result) shown_ = result->doc;
    rebuild();
  }
  notify();
}

void OverviewView::ensure_fresh() {
  const std::uint64_t generation = source_.generation();
  std::vector<std::string> off = source_.agents_off();
  const auto index = static_cast<std::size_t>(range_);
  // Passing whether a load or a wake is pending lets the check avoid a second load and leave an
  // armed wait unchanged.
  const CheckOutcome outcome = check_freshness(CheckInput{
      results_[index], failed_[index], generation, off, ui::steady_now(), refresh_interval(range_),
      loading_.has_value(), wake_pending_});
  switch (outcome.kind) {
    case CheckOutcome::Kind::Keep: break;
    case CheckOutcome::Kind::Load: start_load(range_, std::move(off), generation); break;
    // The wait is whatever remains of the interval. In the tests, a change 10 s after a 7-day load
    // arms 50 s.
    case CheckOutcome::Kind::ArmWake:
      wake_pending_ = true;
      wake_wait_ = outcome.wait;
      wake_timer_.start(outcome.wait);
      break;
  }
}

void OverviewView::start_load(OverviewRange range, std::vector<std::string> off, std::uint64_t generation) {
  // Set before the job starts, so loading() is true at once and the next check sees a load in
  // flight.
  loading_ = range;
  // The worker part captures only a copy of the load function and the day count, not the view.
  jobs::run_job(
      this, [load = source_.load, days = range_days(range)] { return load(days); },
      [this, range, off = std::move(off), generation](lumivore_core::Result<Document> result) mutable {
        // The generation and switched-off list are those from when the load started, so later
        // checks compare against what was actually loaded.
        apply_result(range, std::move(off), generation, std::move(result));
      });
}

void OverviewView::apply_result(OverviewRange range, std::vector<std::string> off, std::uint64_t generation,
                                lumivore_core::Result<Document> result) {
  // Cleared on both outcomes, so a failure does not block later loads.
  loading_.reset();
  const auto index = static_cast<std::size_t>(range);
  if (!result) {
    std::fprintf(stderr, "[overview] %s\n", result.error().to_string().c_str());
    // A failure leaves the range's existing result in place. Its time, generation and switched-off
    // list let the check hold off a retry until something changes.
    failed_[index] = FailedLoad{ui::steady_now(), generation, std::move(off)};
    show();
    return;
  }
  failed_[index].reset();
  // Stored under the range that started the load, which may differ from range_ if the user
  // switched meanwhile.
  results_[index] = OverviewResult{std::move(off), ui::steady_now(),
                                   std::make_shared<const Document>(std::move(*result)), generation};
  writer_->write(rekey(results_));
  show();
}

void OverviewView::rebuild() {
  const double w = content_width(viewport_width_);
  // Compares the document pointer, not its contents, together with the width. The same document at
  // the same width builds nothing.
  if (shown_ == built_for_ && w == built_width_) return;
  built_for_ = shown_;
  built_width_ = w;
  page_ = shown_ ? build_page(*shown_, w) : OverviewPage{};
  headline_ = plain(QVariant::fromValue(page_.headline));
  tiles_ = variants(page_.tiles);
  week_bars_ = variants(page_.weeks.bars);
  heat_rows_ = variants(page_.heat.rows);
  agent_rows_ = variants(page_.tables.agents);
  project_rows_ = variants(page_.tables.projects);
  model_rows_ = variants(page_.tables.models);
  record_rows_.clear();
  // The card pointers point into page_.records, so page_ must already hold the new page here.
  for (const auto& row : card_rows(page_.records)) {
    QVariantList cards;
    for (const RecordCard* card : row) cards.push_back(plain(QVariant::fromValue(*card)));
    record_rows_.push_back(cards);
  }
}

void OverviewView::clickWeek(int index) {
  // Bars are matched by their own index field, not by position, because a narrow page shows fewer
  // bars.
  for (const WeekBar& bar : page_.weeks.bars) {
    if (bar.index == index) {
      Q_EMIT showWeek(shell::ShowWeekEvent{bar.week});
      return;
    }
  }
}

void OverviewView::clickAgent(int index) {
  for (const AgentLine& line : page_.tables.agents) {
    if (line.index == index) {
      // A row without an agent still consumes the click but emits nothing.
      if (line.agent) Q_EMIT scopeAgent(shell::ScopeAgentEvent{*line.agent});
      return;
    }
  }
}

void OverviewView::clickProject(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= page_.tables.projects.size()) return;
  Q_EMIT scopeProject(shell::ScopeProjectEvent{page_.tables.projects[static_cast<std::size_t>(index)].path});
}

void OverviewView::clickRecord(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= page_.records.size()) return;
  const RecordTarget& target = page_.records[static_cast<std::size_t>(index)].target;
  // A target of any other alternative emits nothing.
  if (const auto* s = std::get_if<OpenSessionTarget>(&target)) {
    Q_EMIT openSession(shell::OpenSessionEvent{s->key});
  } else if (const auto* d = std::get_if<ShowDayTarget>(&target)) {
    Q_EMIT showDay(shell::ShowDayEvent{d->day});
  } else if (const auto* c = std::get_if<OpenContextTarget>(&target)) {
    Q_EMIT openContext(shell::OpenContextEvent{c->key, c->call_ms});
  }
}

}  // namespace lumivore::overview
