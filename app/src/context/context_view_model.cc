/*
 * Turns the open session detail's context data into the finished values and chart that the context
 * tab binds to. refresh compares the detail's context serial to decide whether the data side
 * (points, summary, axis labels, chips and the chart's frame) must be rebuilt, and always rebuilds
 * the selection side afterwards. The frame's front layers are kept in frame_front_, so a new
 * selection only swaps the front layers. Actions go to the Workbench that parents the detail; it
 * changes the detail, whose contextChanged brings the model back through refresh.
 */
#include "context/context_view_model.h"

#include <QVariantMap>

#include "context/context_steps.h"
#include "context/context_texts.h"
#include "format/numbers.h"
#include "workbench/workbench.h"

namespace lumivore::context_view {
namespace {

QVariantMap option(std::size_t value, const QString& label) {
  return {{QStringLiteral("value"), static_cast<int>(value)}, {QStringLiteral("label"), label}};
}

int alignment(LabelAlign align) {
  switch (align) {
    case LabelAlign::Left: return Qt::AlignLeft;
    case LabelAlign::Right: return Qt::AlignRight;
    case LabelAlign::Centre: break;
  }
  // Centre leaves the switch and gets AlignHCenter here, so every path returns.
  return Qt::AlignHCenter;
}

}  // namespace

ContextViewModel::ContextViewModel(QObject* parent) : QObject(parent) {}

QString ContextViewModel::footnote() {
  return QStringLiteral(
      "上下文总量是实测值；各部分按原始日志估算（中文约 1 字 1 token，其他约 3.6 字符 1 token）。"
      "日志里看不到的系统提示词、工具定义等，归入「底座」。");
}

void ContextViewModel::set_detail(workbench::SessionDetail* detail) {
  // Setting the same detail again changes nothing and emits nothing.
  if (detail == detail_) return;
  // The old connections are dropped first, so the previous detail can no longer trigger refresh.
  for (const QMetaObject::Connection& connection : follow_) disconnect(connection);
  follow_.clear();
  detail_ = detail;
  // Zeroing the serial makes the next refresh rebuild the data even if the new detail's serial
  // matches the old one.
  serial_ = 0;
  if (detail_) {
    follow_.push_back(connect(detail_, &workbench::SessionDetail::contextChanged, this, &ContextViewModel::refresh));
    // A released detail (another session opened) leaves nothing to show.
    follow_.push_back(connect(detail_, &QObject::destroyed, this, [this] {
      // Connections of a destroyed sender end with it, so they are only forgotten, not
      // disconnected.
      detail_ = nullptr;
      follow_.clear();
      refresh();
      Q_EMIT detailChanged();
    }));
  }
  refresh();
  Q_EMIT detailChanged();
}

bool ContextViewModel::loaded() const { return detail_ && detail_->context_loaded(); }

workbench::Workbench* ContextViewModel::workbench() const {
  // The workbench makes each open session's detail as its own child.
  return detail_ ? qobject_cast<workbench::Workbench*>(detail_->parent()) : nullptr;
}

void ContextViewModel::refresh() {
  // A serial of 0 (no loaded data) always rebuilds, which clears the view; an unchanged non-zero
  // serial keeps the data and skips dataChanged.
  const std::uint64_t serial = loaded() ? detail_->context_serial() : 0;
  if (serial != serial_ || serial == 0) {
    serial_ = serial;
    rebuild_data();
    Q_EMIT dataChanged();
  }
  // contextChanged also carries changes of the selected call, so the selection is rebuilt on every
  // refresh.
  rebuild_selection();
  Q_EMIT selectionChanged();
}

void ContextViewModel::rebuild_data() {
  points_.clear();
  summary_.clear();
  axis_labels_.clear();
  moments_.clear();
  calls_ = 0;
  frame_front_.clear();
  high_ = 1;
  if (!loaded()) {
    chart_.set_plan({});
    return;
  }
  const lumivore_core::context::ContextData& data = *detail_->context();
  calls_ = data.calls.size();
  if (calls_ == 0) {
    chart_.set_plan({});
    return;
  }

  points_.reserve(calls_);
  for (const UsageCall& call : data.calls) points_.push_back({call.ts, context_size(call)});

  for (const SummaryItem& item : summary_items(data)) {
    QVariantList pieces;
    for (const SummaryPiece& piece : item) {
      pieces.push_back(QVariantMap{{QStringLiteral("text"), piece.text}, {QStringLiteral("figure"), piece.figure}});
    }
    summary_.push_back(pieces);
  }

  // Five call indices spread over the calls; by position, the first label aligns left, the last
  // right and the rest centred.
  const std::array<std::size_t, 5> named = axis_calls(calls_);
  const std::vector<QString> labels = moment_labels(named, data.calls);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    axis_labels_.push_back(
        QVariantMap{{QStringLiteral("text"), labels[i]}, {QStringLiteral("align"), alignment(axis_label_align(i))}});
  }

  const std::vector<lumivore_core::context::Moment> moments = data.moments();
  for (const auto& [call, label] : moment_options(moments, data)) moments_.push_back(option(call, label));

  // The curve but its cursor, kept until the data change: a selection
  // then repaints only the front layers.
  controls::ChartPlan plan = controls::context_curve_frame({points_, data.window, data.compactions, 0});
  // Copied before the plan is moved into the chart; rebuild_selection appends the cursor to this
  // copy.
  frame_front_ = plan.front;
  high_ = plan.high;
  const std::size_t chunk = chunk_size(calls_);
  // The tip runs at hover time, so it rechecks that the data is still there; hovered_call maps a
  // slot to a call, e.g. slot 10 of 250 slots over 1000 calls gives call 40.
  chart_.set_plan(std::move(plan), [this, chunk](int slot) -> std::optional<controls::ChartTip> {
    if (calls_ == 0 || !loaded()) return std::nullopt;
    const std::size_t call = hovered_call(slot, chunk, calls_);
    return curve_tip(detail_->context()->calls[call], call, high_);
  });
}

void ContextViewModel::rebuild_selection() {
  selected_ = -1;
  has_snapshot_ = false;
  size_text_.clear();
  call_line_.clear();
  model_name_.clear();
  bar_kinds_.clear();
  bar_counts_.clear();
  bar_total_ = 1;
  // calls_ is positive only after rebuild_data found loaded data, and refresh runs that first, so
  // detail_ is set below.
  if (calls_ == 0) {
    parts_.reset({});
    items_.reset({});
    return;
  }
  const lumivore_core::context::ContextData& data = *detail_->context();
  selected_ = detail_->selected_call();

  // The curve keeps its cursor inside the calls.
  const std::size_t cursor = static_cast<std::size_t>(std::max(selected_, 0));
  std::vector<controls::Layer> front = frame_front_;
  for (controls::Layer& layer : controls::context_cursor(points_, cursor, high_)) front.push_back(std::move(layer));
  chart_.set_front(std::move(front));

  const std::optional<lumivore_core::context::ContextSnapshot> snapshot =
      selected_ >= 0 ? data.snapshot(static_cast<std::size_t>(selected_)) : std::nullopt;
  // Without a selection, or when the data gives no snapshot for it, the bar and both tables stay
  // empty.
  if (!snapshot) {
    parts_.reset({});
    items_.reset({});
    return;
  }
  has_snapshot_ = true;
  size_text_ = QString::fromStdString(ui::format_count(snapshot->total));
  call_line_ = call_line(snapshot->index, snapshot->ts);
  model_name_ = QString::fromStdString(data.calls[snapshot->index].model);

  const auto shown = shown_parts(*snapshot);
  const float denominator = share_denominator(snapshot->total, shown);
  // The bar uses the same denominator as the percentages, so parts of 700 and 500 over a measured
  // 1000 fill 1200 and read 58.3% and 41.7%.
  bar_total_ = denominator;
  std::vector<PartRow> part_rows;
  part_rows.reserve(shown.size());
  for (const auto& [part, tokens] : shown) {
    bar_kinds_.push_back(static_cast<int>(part));
    bar_counts_.push_back(static_cast<double>(tokens));
    part_rows.push_back({static_cast<int>(part), part_label(part), QString::fromStdString(ui::format_count(tokens)),
                         share_text(tokens, denominator)});
  }
  parts_.reset(std::move(part_rows));

  std::vector<ItemRow> item_rows;
  item_rows.reserve(snapshot->top.size());
  for (const lumivore_core::context::Item& item : snapshot->top) {
    // The item's seq becomes the row position that openItem reveals; a negative value means no
    // message.
    item_rows.push_back({static_cast<int>(item.part), QString::fromStdString(ui::format_count(item.tokens)),
                         item_time(item.ts), QString::fromStdString(item.label), item.seq});
  }
  items_.reset(std::move(item_rows));
}

void ContextViewModel::clickCurve(double x, double width) {
  workbench::Workbench* bench = workbench();
  if (bench == nullptr || calls_ == 0) return;
  // The navigation maps x over width to one of calls_ calls; a zero width leaves the selection as
  // it was.
  bench->navigation().on_curve_click(x, 0, width, static_cast<int>(calls_));
}

void ContextViewModel::pickMoment(int call) {
  workbench::Workbench* bench = workbench();
  // Chips outside the calls are ignored, e.g. call 5 of two calls.
  if (bench == nullptr || call < 0 || static_cast<std::size_t>(call) >= calls_) return;
  bench->select_moment(call);
  bench->mark_changed();
}

void ContextViewModel::openItem(int row) {
  workbench::Workbench* bench = workbench();
  if (bench == nullptr || row < 0 || static_cast<std::size_t>(row) >= items_.rows().size()) return;
  const std::int64_t position = items_.rows()[static_cast<std::size_t>(row)].position;
  // Items with no message (negative position) are not links, and a click on them does nothing.
  if (position >= 0) bench->revealMessageAt(position);
}

}  // namespace lumivore::context_view
