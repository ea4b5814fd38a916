// The ask page's view model: questions about the user's past sessions,
// answered by the history pipeline with the AI entity's engine choice, one
// at a time, kept newest first for as long as the view lives. Everything
// here runs on the UI thread except the pipeline, which is a job whose late
// result for a released view is dropped.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "ai/ai.h"
#include "ai/ai_purpose.h"
#include "ask/ask_history.h"
#include "ask/ask_job.h"
#include "commands/action.h"
#include "views/view_events.h"
#include "views/view_model.h"

namespace lumivore::ask {

inline constexpr std::chrono::milliseconds kCopiedFor{1500};

// What the view reaches outside itself, replaceable in tests.
struct AskHooks {
  // On a pool thread.
  std::function<lumivore_core::Result<lumivore_core::history::Answer>(const AskInput&)> pipeline = run_ask_pipeline;
  std::function<std::filesystem::path()> index_path;     // the index's default path
  std::function<std::filesystem::path()> analyses_path;  // analyses.db's default path
  std::function<void(const QString&)> copy_text;          // the clipboard
  std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()>)> after;
  // A cite link's session, in the window of `item`.
  std::function<void(QQuickItem* item, const commands::Action&)> dispatch;
  std::function<bool(const QUrl&)> open_external;

  static AskHooks real();
};

class AskView : public views::ViewModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at launch")
  Q_PROPERTY(QString inputText READ input_text WRITE set_input_text NOTIFY inputTextChanged)
  Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
  Q_PROPERTY(lumivore::ask::AskHistory* history READ history CONSTANT)
  // While the page is on screen the relative times age every minute.
  Q_PROPERTY(bool shown READ shown WRITE set_shown NOTIFY shownChanged)
  Q_PROPERTY(QStringList examples READ examples CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString explanation READ explanation CONSTANT)
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
  Q_PROPERTY(QString goLabel READ go_label CONSTANT)
  Q_PROPERTY(QString emptyTitle READ empty_title CONSTANT)
  Q_PROPERTY(QString answerTitle READ answer_title CONSTANT)
  Q_PROPERTY(QString retryLabel READ retry_label CONSTANT)
  Q_PROPERTY(QString copyLabel READ copy_label CONSTANT)
  Q_PROPERTY(QString copiedLabel READ copied_label CONSTANT)
  Q_PROPERTY(QList<QString> sourceHeaders READ source_headers CONSTANT)

 public:
  static constexpr std::chrono::minutes kAgeTick{1};

  AskView(ai::Ai* ai, AskHooks hooks, QObject* parent = nullptr);
  ~AskView() override;

  const QString& input_text() const { return input_; }
  void set_input_text(const QString& text);
  bool asking() const { return asking_; }
  bool empty() const { return history_.empty(); }
  AskHistory* history() { return &history_; }
  const AskHistory& entries() const { return history_; }
  bool shown() const { return shown_; }
  void set_shown(bool shown);

  QStringList examples() const;
  QString title() const { return QStringLiteral("问历史"); }
  QString explanation() const;
  QString placeholder() const;
  QString go_label() const { return QStringLiteral("提问"); }
  QString empty_title() const { return QStringLiteral("问问你的历史会话"); }
  QString answer_title() const { return QStringLiteral("回答"); }
  QString retry_label() const { return QStringLiteral("重试"); }
  QString copy_label() const { return QStringLiteral("复制"); }
  QString copied_label() const { return QStringLiteral("已复制"); }
  QList<QString> source_headers() const;

  // Enter in the input, or the "提问" button.
  Q_INVOKABLE void submit();
  // A question asked directly (an example): nothing while asking, the
  // set-up dialog without an AI.
  void ask(std::string question);
  Q_INVOKABLE void askExample(int index);
  // After the set-up dialog: clears the input when it still holds the
  // question, then asks it.
  void ask_text(const std::string& question);
  Q_INVOKABLE void askText(const QString& question) { ask_text(question.toStdString()); }
  Q_INVOKABLE void retry(int index);
  Q_INVOKABLE void copyAnswer(int index);
  // A link in entry `index`'s answer: a listed "cite:n" opens that
  // session in the window of `item`; any other link goes to the opener.
  Q_INVOKABLE void openCiteLink(int index, const QString& url, QQuickItem* item);
  // A source row.
  Q_INVOKABLE void openSource(int index, int row);

 Q_SIGNALS:
  void inputTextChanged();
  void askingChanged();
  void emptyChanged();
  void shownChanged();
  // No AI configured: the set-up dialog, which answers with `ask_text`.
  void needsSetup(const lumivore::ai::AiPurpose& purpose);
  void openSession(const lumivore::shell::OpenSessionEvent& event);

 private:
  void run_ask(const std::string& question, const ai::RunnerOutcome& outcome);
  void apply(lumivore_core::Result<lumivore_core::history::Answer> result);
  void set_asking(bool asking);
  void insert_running(std::string question);
  bool configured() const { return ai_ && ai_->ai_configured(); }

  QPointer<ai::Ai> ai_;
  AskHooks hooks_;
  AskHistory history_;
  QString input_;
  bool asking_ = false;
  bool shown_ = false;
};

}  // namespace lumivore::ask
