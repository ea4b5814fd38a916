// What the user asked the AI for while none was set up: the job to start
// once the set-up dialog has a choice.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <string>

#include "analysis/days.h"

namespace lumivore::ai {

class AiPurpose {
  Q_GADGET
  Q_PROPERTY(int kind READ kind_number CONSTANT)
  Q_PROPERTY(QString text READ qtext CONSTANT)

 public:
  enum class Kind { Day, Week, Session, Ask };
  Q_ENUM(Kind)

  static AiPurpose day(lumivore_core::analysis::Date date) { return {Kind::Day, date, {}}; }
  static AiPurpose week(lumivore_core::analysis::Date monday) { return {Kind::Week, monday, {}}; }
  static AiPurpose session(std::string key) { return {Kind::Session, {}, std::move(key)}; }
  static AiPurpose ask(std::string question) { return {Kind::Ask, {}, std::move(question)}; }

  AiPurpose() = default;
  Kind kind() const { return kind_; }
  int kind_number() const { return static_cast<int>(kind_); }
  lumivore_core::analysis::Date date() const { return date_; }
  // The session key or the question.
  const std::string& text() const { return text_; }
  QString qtext() const { return QString::fromStdString(text_); }

  friend bool operator==(const AiPurpose&, const AiPurpose&) = default;

 private:
  AiPurpose(Kind kind, lumivore_core::analysis::Date date, std::string text)
      : kind_(kind), date_(date), text_(std::move(text)) {}

  Kind kind_ = Kind::Day;
  lumivore_core::analysis::Date date_{};
  std::string text_;
};

}  // namespace lumivore::ai

Q_DECLARE_METATYPE(lumivore::ai::AiPurpose)
