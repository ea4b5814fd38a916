// The figures the cards' gallery shows, read from a data directory's index
// on a job: the newest sessions (title, agent, tokens, cost) and the same
// sessions summed per agent. An index that is missing or unreadable gives
// empty lists; every accessor answers for any index.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <vector>

namespace lumivore::testing {

struct CardSample {
  QString title{};
  int agent = 0;
  QString agent_name;
  double tokens = 0;
  double cost = 0;
  QString tokens_text{};
  QString cost_text{};
  double sessions = 0;
  QString share_text{};
};

class CardSamples : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view catalogue")
  // False until the job has read the index; the accessors answer for the
  // lists read, so the gallery builds its content once this turns true.
  Q_PROPERTY(bool ready READ ready NOTIFY loaded)
  Q_PROPERTY(int sessionCount READ session_count NOTIFY loaded)
  Q_PROPERTY(int agentCount READ agent_count NOTIFY loaded)
  // The session with the most tokens; 0 without sessions.
  Q_PROPERTY(int busiest READ busiest NOTIFY loaded)
  Q_PROPERTY(QString totalTokensText READ total_tokens_text NOTIFY loaded)
  Q_PROPERTY(QString totalCostText READ total_cost_text NOTIFY loaded)
  Q_PROPERTY(QString sessionCountText READ session_count_text NOTIFY loaded)
  Q_PROPERTY(double totalTokens READ total_tokens NOTIFY loaded)
  Q_PROPERTY(QList<double> agentCosts READ agent_costs NOTIFY loaded)

 public:
  explicit CardSamples(const std::filesystem::path& data_dir, QObject* parent = nullptr);

  bool ready() const { return ready_; }
  int session_count() const { return static_cast<int>(sessions_.size()); }
  int agent_count() const { return static_cast<int>(agents_.size()); }
  int busiest() const;
  QString total_tokens_text() const;
  QString total_cost_text() const;
  QString session_count_text() const;
  double total_tokens() const { return total_tokens_; }
  QList<double> agent_costs() const;

  Q_INVOKABLE QString title(int i) const { return session(i).title; }
  Q_INVOKABLE int agent(int i) const { return session(i).agent; }
  Q_INVOKABLE QString agentName(int i) const { return session(i).agent_name; }
  Q_INVOKABLE QString tokensText(int i) const { return session(i).tokens_text; }
  Q_INVOKABLE QString costText(int i) const { return session(i).cost_text; }
  Q_INVOKABLE double tokens(int i) const { return session(i).tokens; }

  Q_INVOKABLE int agentAt(int i) const { return agent_row(i).agent; }
  Q_INVOKABLE QString agentRowName(int i) const { return agent_row(i).agent_name; }
  Q_INVOKABLE double agentSessions(int i) const { return agent_row(i).sessions; }
  Q_INVOKABLE double agentCost(int i) const { return agent_row(i).cost; }
  Q_INVOKABLE QString agentShareText(int i) const { return agent_row(i).share_text; }
  Q_INVOKABLE QString agentTokensText(int i) const { return agent_row(i).tokens_text; }

  struct Loaded {
    std::vector<CardSample> sessions;
    std::vector<CardSample> agents;
  };
  static Loaded read(const std::filesystem::path& data_dir);

 Q_SIGNALS:
  void loaded();

 private:
  const CardSample& session(int i) const;
  const CardSample& agent_row(int i) const;

  std::vector<CardSample> sessions_;
  std::vector<CardSample> agents_;
  double total_tokens_ = 0;
  double total_cost_ = 0;
  bool ready_ = false;
};

}  // namespace lumivore::testing
