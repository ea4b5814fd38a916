// The events views send each other. Each is a small value carried by a
// signal of the emitting view model and connected queued, so it arrives
// after the emitting update.
#pragma once

#include <QMetaType>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "analysis/days.h"
#include "model/agent.h"

namespace lumivore::shell {

using lumivore_core::analysis::Date;
using lumivore_core::model::Agent;

struct OpenSessionEvent {
  std::string key;
};
struct OpenContextEvent {
  std::string key;
  std::int64_t call_ms = 0;  // Unix epoch milliseconds
};
struct JournalOpenContextEvent {
  std::string key;
};
struct ShowDayEvent {
  Date day;
};
struct ShowWeekEvent {
  Date week;  // its first day
};
struct ScopeProjectEvent {
  std::string project;
};
struct ScopeAgentEvent {
  Agent agent;
};
// 0: the form's choice changed; 1: its connection test finished.
struct AiFormChanged {
  std::uint8_t kind = 0;
};
struct OnboardingEvent {};
struct OpenGuideEvent {};

// What an AI set-up is for; the dialog's title and the job it runs after.
struct DailyPurpose {
  Date day;
  friend bool operator==(const DailyPurpose&, const DailyPurpose&) = default;
};
struct WeeklyPurpose {
  Date week;
  friend bool operator==(const WeeklyPurpose&, const WeeklyPurpose&) = default;
};
struct ReviewPurpose {
  std::string key;
  friend bool operator==(const ReviewPurpose&, const ReviewPurpose&) = default;
};
struct AnswerPurpose {
  std::string question;
  friend bool operator==(const AnswerPurpose&, const AnswerPurpose&) = default;
};
using AiSetupPurpose = std::variant<DailyPurpose, WeeklyPurpose, ReviewPurpose, AnswerPurpose>;

// The purpose's kind: 0 Daily, 1 Weekly, 2 Review, 3 Answer; -1 for none.
int purpose_kind(const std::optional<AiSetupPurpose>& purpose);

struct AiSetupRequestEvent {
  AiSetupPurpose purpose;
};

}  // namespace lumivore::shell

Q_DECLARE_METATYPE(lumivore::shell::OpenSessionEvent)
Q_DECLARE_METATYPE(lumivore::shell::OpenContextEvent)
Q_DECLARE_METATYPE(lumivore::shell::JournalOpenContextEvent)
Q_DECLARE_METATYPE(lumivore::shell::ShowDayEvent)
Q_DECLARE_METATYPE(lumivore::shell::ShowWeekEvent)
Q_DECLARE_METATYPE(lumivore::shell::ScopeProjectEvent)
Q_DECLARE_METATYPE(lumivore::shell::ScopeAgentEvent)
Q_DECLARE_METATYPE(lumivore::shell::AiFormChanged)
Q_DECLARE_METATYPE(lumivore::shell::OnboardingEvent)
Q_DECLARE_METATYPE(lumivore::shell::OpenGuideEvent)
Q_DECLARE_METATYPE(lumivore::shell::AiSetupRequestEvent)
