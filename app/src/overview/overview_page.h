// What the overview page shows of one document at one content width: the
// headline, the six tiles, the weekly bars, the heat map, the three tables
// and the record cards, every text formatted and every size computed. The
// QML page only lays these out; clicks come back by index and the view
// looks their targets up here.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtCore/qobjectdefs.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analysis/days.h"
#include "model/agent.h"
#include "overview/overview_cache.h"

namespace lumivore::overview {

using lumivore_core::analysis::Date;
using lumivore_core::model::Agent;

// The content width for a viewport: the sidebar (220), the session list
// (340) and the page padding (48) taken off, at most 872, never below 0.
double content_width(double viewport_width);

struct Headline {
  Q_GADGET
  Q_PROPERTY(QString number MEMBER number)
  Q_PROPERTY(QString unit MEMBER unit)
  Q_PROPERTY(QString perDay MEMBER per_day)
  Q_PROPERTY(QString compareLabel MEMBER compare_label)
  Q_PROPERTY(QString recentText MEMBER recent_text)
  Q_PROPERTY(double recent MEMBER recent)
  Q_PROPERTY(double before MEMBER before)
  Q_PROPERTY(QString costLine MEMBER cost_line)

 public:
  QString number;
  QString unit;  // empty without one
  QString per_day;
  QString compare_label;
  QString recent_text;  // all time only
  double recent = 0;
  double before = 0;
  QString cost_line;
};

struct Tile {
  Q_GADGET
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString unit MEMBER unit)
  Q_PROPERTY(QString note MEMBER note)
  Q_PROPERTY(bool hasTooltip MEMBER has_tooltip)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  QString name;  // its element name, "ov-sessions"
  QString label;
  QString value;
  QString unit;
  QString note;
  bool has_tooltip = false;
  QString tooltip;
};

struct WeekBar {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(QString valueLabel MEMBER value_label)
  Q_PROPERTY(double barHeight MEMBER bar_height)
  Q_PROPERTY(double opacity MEMBER opacity)
  Q_PROPERTY(QString weekLabel MEMBER week_label)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  int index = 0;  // its place among all weeks, undated ones counted
  QString value_label;
  double bar_height = 0;
  double opacity = 1;
  QString week_label;
  QString tooltip;
  Date week;  // its first day, what a click shows
};

struct WeeksChart {
  int weeks = 0;  // every entry, dated or not
  double slot = 0;
  double gap = 0;
  double bar_width = 0;
  int label_step = 1;
  std::vector<WeekBar> bars;  // none when the slot is not positive
  QString footer;
};

struct HeatCell {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(double opacity MEMBER opacity)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  int index = 0;  // row × 24 + hour
  double opacity = 0.06;
  QString tooltip;
};

struct HeatRow {
  Q_GADGET
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QVariantList cells MEMBER cells)

 public:
  QString label;
  QVariantList cells;  // HeatCell
};

struct HeatMap {
  int cell_size = 6;
  int hour_step = 6;
  QStringList hour_labels;  // 24, empty between the steps
  std::vector<HeatRow> rows;
  QString peak_note;  // empty without a peak
  int peak_index = -1;
};

struct AgentLine {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(int agent MEMBER agent_ordinal)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString sessions MEMBER sessions)
  Q_PROPERTY(bool hasCalls MEMBER has_calls)
  Q_PROPERTY(QString tokens MEMBER tokens)
  Q_PROPERTY(QString cost MEMBER cost)
  Q_PROPERTY(double meter MEMBER meter)
  Q_PROPERTY(QString share MEMBER share)
  Q_PROPERTY(bool clickable MEMBER clickable)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  int index = 0;           // its place in `by_agent`
  int agent_ordinal = -1;  // -1 for "其他"
  QString name;
  QString sessions;
  bool has_calls = false;  // else tokens, cost and share show "—"
  QString tokens;
  QString cost;
  double meter = 0;
  QString share;
  bool clickable = false;
  QString tooltip;
  std::optional<Agent> agent;
};

struct ProjectLine {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString sessions MEMBER sessions)
  Q_PROPERTY(QString tokens MEMBER tokens)
  Q_PROPERTY(QString cost MEMBER cost)

 public:
  int index = 0;
  QString name;
  QString sessions;
  QString tokens;
  QString cost;
  std::string path;
};

struct ModelLine {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString calls MEMBER calls)
  Q_PROPERTY(QString tokens MEMBER tokens)
  Q_PROPERTY(QString cost MEMBER cost)

 public:
  int index = 0;
  QString name;
  QString calls;
  QString tokens;
  QString cost;
};

struct Tables {
  bool wide_agents = true;  // six agent columns, else four
  std::vector<AgentLine> agents;
  QString agents_note;  // empty without one
  std::vector<ProjectLine> projects;
  QString projects_note;
  std::vector<ModelLine> models;
  QString models_note;
};

struct OpenSessionTarget {
  std::string key;
  friend bool operator==(const OpenSessionTarget&, const OpenSessionTarget&) = default;
};
struct ShowDayTarget {
  Date day;
  friend bool operator==(const ShowDayTarget&, const ShowDayTarget&) = default;
};
struct OpenContextTarget {
  std::string key;
  std::int64_t call_ms = 0;
  friend bool operator==(const OpenContextTarget&, const OpenContextTarget&) = default;
};
using RecordTarget = std::variant<OpenSessionTarget, ShowDayTarget, OpenContextTarget>;

struct RecordCard {
  Q_GADGET
  Q_PROPERTY(int index MEMBER index)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString headline MEMBER headline)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(int agent MEMBER agent_ordinal)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  int index = 0;
  QString title;
  QString headline;
  QString detail;
  int agent_ordinal = -1;  // -1: no dot
  QString tooltip;
  RecordTarget target;
};

struct OverviewPage {
  bool wide = true;  // tiles in one row, projects beside models
  Headline headline;
  std::vector<Tile> tiles;
  WeeksChart weeks;
  HeatMap heat;
  Tables tables;
  std::vector<RecordCard> records;
};

// The count text of a figure: thousands below 100,000, compact from there.
std::string count_text(std::int64_t n);
// `format_usd`, a cost that is not finite shown as $0.
std::string price_text(double dollars);

Headline build_headline(const Document& doc);
std::vector<Tile> build_tiles(const Document& doc);
WeeksChart build_weeks(const Document& doc, double w);
HeatMap build_heat(const Document& doc, double w);
Tables build_tables(const Document& doc, double w);
std::vector<RecordCard> build_records(const Document& doc);
// The cards two to a row, in order; an odd last card stands alone.
std::vector<std::vector<const RecordCard*>> card_rows(const std::vector<RecordCard>& cards);
// The display names of agents with sessions but no recorded calls.
std::vector<std::string> agents_without_tokens(const std::vector<lumivore_core::overview::AgentRow>& rows);
// "{} 天" (whole days, rounded) from one day up, else minutes or hours.
std::string duration_text(std::int64_t ms);

OverviewPage build_page(const Document& doc, double w);

}  // namespace lumivore::overview
