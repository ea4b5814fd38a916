// The card of one stored AI report (a day's or a week's): running, done,
// failed or none, read from the AI entity's watch of its id. The card never
// starts work itself: its buttons run the callback the journal gives.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "commands/action.h"
#include "commands/popup_menu.h"

namespace lumivore::journal {

enum class CardState : std::uint8_t { Running = 0, Done = 1, Failed = 2, None = 3 };

// What the card shows of one state of the watch, as plain values.
struct CardLook {
  CardState state = CardState::None;
  std::string running_text;
  std::string meta;
  bool stale = false;
  std::string action;  // "重新生成", "重试" or empty
  std::string failure;
  bool body = false;  // the stored Markdown below
};

struct CardInputs {
  bool running = false;
  std::optional<std::string> failure;
  const lumivore_core::analysis::Analysis* row = nullptr;
  std::string model_label;
  std::string kind;  // "日报" or "周报"
  // The day's last activity; none for a week, which is never stale.
  std::optional<std::int64_t> last_activity;
};

CardLook card_look(const CardInputs& in);

class ReportCard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the journal")
  Q_PROPERTY(QString reportId READ report_id CONSTANT)
  Q_PROPERTY(QString kind READ kind CONSTANT)
  Q_PROPERTY(QString emptyTitle READ empty_title CONSTANT)
  Q_PROPERTY(QString emptyText READ empty_text CONSTANT)
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString runningText READ running_text NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  Q_PROPERTY(bool stale READ stale NOTIFY changed)
  Q_PROPERTY(QString action READ action NOTIFY changed)
  Q_PROPERTY(QString failure READ failure NOTIFY changed)
  Q_PROPERTY(bool hasBody READ has_body NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)

 public:
  ReportCard(ai::Ai* ai, std::string id, std::string kind, std::string empty_title, std::string empty_text,
             std::function<void()> on_generate, QObject* parent = nullptr);

  const std::string& id() const { return id_; }
  void set_last_activity(std::optional<std::int64_t> last);
  const CardLook& look() const { return look_; }

  QString report_id() const { return QString::fromStdString(id_); }
  QString kind() const { return QString::fromStdString(kind_); }
  QString empty_title() const { return QString::fromStdString(empty_title_); }
  QString empty_text() const { return QString::fromStdString(empty_text_); }
  int state() const { return static_cast<int>(look_.state); }
  QString running_text() const { return QString::fromStdString(look_.running_text); }
  QString meta() const { return QString::fromStdString(look_.meta); }
  bool stale() const { return look_.stale; }
  QString action() const { return QString::fromStdString(look_.action); }
  QString failure() const { return QString::fromStdString(look_.failure); }
  bool has_body() const { return look_.body; }
  QString content() const;

  // The generate, regenerate, retry and make buttons.
  Q_INVOKABLE void generate();

 Q_SIGNALS:
  void changed();

 private:
  void follow();

  QPointer<ai::Ai> ai_;
  std::string id_;
  std::string kind_;
  std::string empty_title_;
  std::string empty_text_;
  std::function<void()> on_generate_;
  std::optional<std::int64_t> last_activity_;
  ai::AiWatch watch_;
  CardLook look_;
};

// The row menu's entries for a report: "生成{}" without a stored one, else
// "重新生成{}" and "复制{}".
std::vector<commands::PopupMenuEntry> report_menu(commands::ReportKind kind, std::int32_t date, bool stored);

// The analysis id and kind text of a command's report.
std::string report_id(commands::ReportKind kind, std::int32_t date);
std::string_view report_kind_text(commands::ReportKind kind);

// Day numbers as the report command carries them (days since 1970-01-01).
std::int32_t day_number(lumivore_core::analysis::Date date);
lumivore_core::analysis::Date from_day_number(std::int32_t number);

}  // namespace lumivore::journal
