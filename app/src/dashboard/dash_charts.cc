/*
 * Builds every chart property the dashboard's QML reads from one shared, read-only DashData.
 * rebuild runs on construction, on set_data and on each accepted setMetric or setRange call. When
 * quota_shown holds, it takes a quota card for today or the week. Otherwise it takes the token
 * chart. Each path loads its own AreaChartModel, the shared axis layers and bars_, and turns agent
 * entries into QVariantMaps. One chartChanged signal followed by notify then refreshes every
 * NOTIFY property at once.
 */
#include "dashboard/dash_charts.h"

#include <QVariantMap>

#include "dashboard/quota_card.h"
#include "dashboard/token_chart.h"
#include "format/clock.h"

namespace lumivore::dashboard {
namespace {

// The value is the int that QML passes back to setMetric or setRange for this entry.
QVariantMap option(const char* label, int value) {
  return {{QStringLiteral("label"), QString::fromUtf8(label)}, {QStringLiteral("value"), value}};
}

// The QString is built from the name's explicit data and size, so no terminating character is
// needed.
QString name_of(Agent agent) {
  return QString::fromUtf8(agent.display_name().data(), static_cast<qsizetype>(agent.display_name().size()));
}

}  // namespace

// Starts from an empty document so the getters and rebuild have something to read before the first
// set_data.
DashCharts::DashCharts(QObject* parent) : ViewModel(parent), data_(std::make_shared<const DashData>()) { rebuild(); }

// metric_ and range_ survive the swap. A metric of 1 falls back to the token chart while the new
// document has no quota readings, and it returns to the quota card once readings arrive.
void DashCharts::set_data(std::shared_ptr<const DashData> data) {
  data_ = std::move(data);
  rebuild();
}

QVariantList DashCharts::metric_options() const { return {option("Token", 0), option("额度", 1)}; }
QVariantList DashCharts::range_options() const { return {option("今天", 0), option("7 天", 1)}; }

// Repeats and values other than 0 or 1 return at once without a signal. For example, setMetric(2)
// changes nothing.
void DashCharts::setMetric(int metric) {
  if (metric == metric_ || (metric != 0 && metric != 1)) return;
  metric_ = metric;
  rebuild();
}

void DashCharts::setRange(int range) {
  if (range == range_ || (range != 0 && range != 1)) return;
  range_ = range;
  rebuild();
}

QVariantList DashCharts::bar_series() const {
  QVariantList out;
  // Each series becomes a QList<qreal> inside a QVariant, so QML receives a list of number lists.
  for (const auto& values : bars_.series) out.push_back(QVariant::fromValue(QList<qreal>(values.begin(), values.end())));
  return out;
}

void DashCharts::rebuild() {
  // Each branch fills only some of these lists, so all three are emptied first so the other
  // branch's entries don't linger.
  legend_agents_.clear();
  quota_title_.clear();
  quota_legend_.clear();
  // Moves the view's lists into bars_; the view's bars are left moved-from.
  const auto take_bars = [this](BarsInput& in) {
    bars_ = {std::move(in.labels), std::move(in.series), std::move(in.keys), std::move(in.agents),
             in.rounded_tops,      in.value_labels,      in.percent_values, std::move(in.id)};
  };
  if (quota_shown()) {
    // range_ 1 maps to the week card and 0 to today. The clock is read on every rebuild, so the
    // card tracks the current time.
    QuotaCardView view = quota_card(*data_, range_ == 1 ? QuotaRange::Week : QuotaRange::Today, ui::now_ms());
    quota_.set_plan(std::move(view.plan), std::move(view.tips));
    axis_.set_layers(std::move(view.axis));
    take_bars(view.bars);
    for (const auto& entry : view.title) {
      quota_title_.push_back(QVariantMap{{QStringLiteral("agent"), static_cast<int>(entry.agent.ordinal())},
                                         {QStringLiteral("level"), entry.level},
                                         {QStringLiteral("spent"), entry.spent}});
    }
    for (const auto& entry : view.legend) {
      quota_legend_.push_back(QVariantMap{{QStringLiteral("agent"), static_cast<int>(entry.agent.ordinal())},
                                          {QStringLiteral("text"), entry.text}});
    }
    week_reference_ = view.week_reference;
    since_ = view.since;
    note_ = view.note;
    axis_tip_ = view.axis_tip;
  } else {
    TokenChartView view = dashboard::token_chart(*data_);
    token_.set_plan(std::move(view.plan), std::move(view.tips));
    axis_.set_layers(std::move(view.axis));
    take_bars(view.bars);
    for (const Agent agent : view.legend_agents) {
      legend_agents_.push_back(QVariantMap{{QStringLiteral("agent"), static_cast<int>(agent.ordinal())},
                                           {QStringLiteral("name"), name_of(agent)}});
    }
    // Resets the quota-only fields so text from an earlier quota rebuild does not survive into the
    // token chart.
    week_reference_ = false;
    since_.clear();
    note_ = QStringLiteral("柱 = 每 5 分钟 token");
    axis_tip_.clear();
  }
  Q_EMIT chartChanged();
  notify();
}

}  // namespace lumivore::dashboard
