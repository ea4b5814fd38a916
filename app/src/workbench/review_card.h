// The open session's AI review as the detail pane shows it: running,
// failed (only without a stored review), the stored review, or none. It
// follows the AI entity; the stored row is read by the entity's job when
// the session changes and when the entity does, never per frame. It also
// hands the workbench's review requests to the entity.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ai/ai.h"
#include "workbench/workbench.h"

namespace lumivore::workbench {

// The folded review's line: the first line of the content with more than
// white space, "**一句话**：" and then every "**" taken out.
std::string review_summary(std::string_view content);

// Which card shows: running first, then a stored review, then a failure.
int review_card_state(bool running, bool stored, bool failed);

class ReviewCardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(lumivore::ai::Ai* ai READ ai WRITE set_ai NOTIFY changed)
  Q_PROPERTY(lumivore::workbench::Workbench* workbench READ workbench WRITE set_workbench NOTIFY changed)
  Q_PROPERTY(QString sessionKey READ session_key WRITE set_session_key NOTIFY changed)
  Q_PROPERTY(double updatedAt READ updated_at WRITE set_updated_at NOTIFY changed)
  // 0 none, 1 running, 2 failed, 3 done.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(bool running READ running NOTIFY changed)
  Q_PROPERTY(QString runningText READ running_text NOTIFY changed)
  Q_PROPERTY(QString failureText READ failure_text NOTIFY changed)
  Q_PROPERTY(QString detail READ detail NOTIFY changed)
  Q_PROPERTY(bool stale READ stale NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)

 public:
  enum State { None = 0, Running = 1, Failed = 2, Done = 3 };

  explicit ReviewCardModel(QObject* parent = nullptr);
  ~ReviewCardModel() override;

  ai::Ai* ai() const { return ai_; }
  void set_ai(ai::Ai* ai);
  Workbench* workbench() const { return workbench_; }
  void set_workbench(Workbench* workbench);
  QString session_key() const { return QString::fromStdString(key_); }
  void set_session_key(const QString& key);
  double updated_at() const { return static_cast<double>(updated_at_); }
  void set_updated_at(double ms);

  int state() const;
  bool running() const { return state() == Running; }
  QString running_text() const;
  QString failure_text() const;
  QString detail() const;
  bool stale() const;
  QString summary() const;
  QString content() const;

 Q_SIGNALS:
  void changed();

 private:
  void rewatch();

  QPointer<ai::Ai> ai_;
  QPointer<Workbench> workbench_;
  QMetaObject::Connection requests_;
  std::string key_;
  std::int64_t updated_at_ = 0;
  std::unique_ptr<ai::AiWatch> watch_;
};

}  // namespace lumivore::workbench
