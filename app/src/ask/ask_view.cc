/*
 * Drives the ask page. A question from the input, an example or a retry goes in as a running entry
 * at the top of the history. The Ai is then asked for a runner, and the pipeline runs as a job
 * whose result is applied to row 0. asking_ allows one question at a time, and an unconfigured Ai
 * emits needsSetup instead. AskHooks carries paths, clipboard, timer, dispatch and link opening so
 * tests can swap them; real() wires the application's own.
 */
#include "ask/ask_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

#include "analysis/store.h"
#include "ask/citations.h"
#include "base/utf8.h"
#include "commands/dispatch.h"
#include "controls/link_opener.h"
#include "format/clock.h"
#include "index/path.h"
#include "jobs/post.h"
#include "jobs/run_job.h"

namespace lumivore::ask {

namespace history = lumivore_core::history;

namespace {

std::string trimmed(const QString& text) {
  return std::string(lumivore_core::utf8::trim(text.toStdString()));
}

}  // namespace

AskHooks AskHooks::real() {
  AskHooks hooks;
  hooks.index_path = [] { return lumivore_core::index::default_path(); };
  hooks.analyses_path = [] { return lumivore_core::analysis::AnalysisStore::default_path(); };
  hooks.copy_text = [](const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  };
  hooks.after = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) {
    QTimer::singleShot(delay, context, std::move(fn));
  };
  hooks.dispatch = [](QQuickItem* item, const commands::Action& action) {
    if (item != nullptr) commands::dispatch(item->window(), action);
  };
  hooks.open_external = [](const QUrl& url) { return controls::open_external_link(url); };
  return hooks;
}

AskView::AskView(ai::Ai* ai, AskHooks hooks, QObject* parent)
    : views::ViewModel(parent),
      ai_(ai),
      hooks_(std::move(hooks)),
      history_([ai = QPointer<ai::Ai>(ai)] { return ai ? ai->model_label() : std::string(); }) {
  // The running line names the model the entity knows by now.
  if (ai != nullptr) connect(ai, &ai::Ai::changed, &history_, &AskHistory::refresh_texts);
  // Times age while the page is hidden too, but the tick refreshes only when shown; set_shown
  // catches up on return.
  jobs::every(this, kAgeTick, [this] {
    if (shown_) history_.refresh_texts();
  });
}

AskView::~AskView() = default;

QStringList AskView::examples() const {
  static const QStringList kExamples = {
      QStringLiteral("上个月我在 Codex 里做过哪些重构？"),
      QStringLiteral("我以前是怎么解决图表叠不起来的问题的？"),
      QStringLiteral("这周花 token 最多的是哪几件事？"),
      QStringLiteral("哪些会话里提过要做但还没做完的事？"),
  };
  return kExamples;
}

QString AskView::explanation() const {
  return QStringLiteral(
      "先用本地全文索引找相关会话，再让模型根据找到的内容回答并标注出处。发给模型的只有问题和检索到的摘录，发送前会先脱敏。");
}

QString AskView::placeholder() const {
  return QStringLiteral("问问你的历史会话，比如：上个月我在 Codex 里做过哪些重构？");
}

QList<QString> AskView::source_headers() const {
  return {QStringLiteral("出处"), QStringLiteral("会话"), QStringLiteral("项目"), QStringLiteral("时间")};
}

void AskView::set_input_text(const QString& text) {
  if (text == input_) return;
  input_ = text;
  Q_EMIT inputTextChanged();
}

void AskView::set_shown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  // Coming back on screen: the times may have aged meanwhile.
  if (shown_) history_.refresh_texts();
  Q_EMIT shownChanged();
}

void AskView::set_asking(bool asking) {
  if (asking == asking_) return;
  asking_ = asking;
  Q_EMIT askingChanged();
}

void AskView::submit() {
  std::string question = trimmed(input_);
  // Empty or whitespace-only input, or a question while another runs, is ignored and the input
  // kept.
  if (question.empty() || asking_) return;
  if (!configured()) {
    Q_EMIT needsSetup(ai::AiPurpose::ask(std::move(question)));
    return;
  }
  // The input is cleared only once the question is accepted; on needsSetup it stays for after
  // setup.
  set_input_text({});
  ask(std::move(question));
}

void AskView::askExample(int index) {
  const QStringList list = examples();
  if (index < 0 || index >= list.size()) return;
  ask(list[index].toStdString());
}

void AskView::insert_running(std::string question) {
  const bool was_empty = history_.empty();
  history_.insert_front(AskEntry{std::move(question), std::nullopt, std::nullopt, 0, false});
  if (was_empty) Q_EMIT emptyChanged();
}

void AskView::ask(std::string question) {
  if (asking_) return;
  if (!configured()) {
    Q_EMIT needsSetup(ai::AiPurpose::ask(std::move(question)));
    return;
  }
  // asking_ is set before the runner request, so a second ask during the wait returns early.
  set_asking(true);
  insert_running(question);
  notify();
  // The QPointer drops the callback if the view is destroyed before the runner arrives.
  ai_->with_runner([self = QPointer<AskView>(this), question](const ai::RunnerOutcome& outcome) {
    if (self) self->run_ask(question, outcome);
  });
}

void AskView::run_ask(const std::string& question, const ai::RunnerOutcome& outcome) {
  if (const auto* error = std::get_if<std::string>(&outcome)) {
    set_asking(false);
    // Row 0 is still the running entry: only ask inserts rows, and it returns early while asking_
    // is true.
    history_.update(0, [error](AskEntry& entry) { entry.error = *error; });
    notify();
    return;
  }
  AskInput input{hooks_.index_path(), hooks_.analyses_path(), std::get<lumivore_core::engine::AiRunner>(outcome),
                 question};
  // The job gets its own copies of the pipeline hook and input, so the background body touches
  // nothing of the view.
  jobs::run_job(
      this, [pipeline = hooks_.pipeline, input = std::move(input)] { return pipeline(input); },
      [this](lumivore_core::Result<history::Answer> result) { apply(std::move(result)); });
}

void AskView::apply(lumivore_core::Result<history::Answer> result) {
  set_asking(false);
  const std::int64_t now = ui::now_ms();
  history_.update(0, [&result, now](AskEntry& entry) {
    // A new answered_at on every result makes update re-derive the markdown and sources. It is
    // also the key copyAnswer later uses to find the entry.
    entry.answered_at = now;
    if (result) {
      entry.error.reset();
      entry.answer = std::move(*result);
    } else {
      entry.answer.reset();
      entry.error = ai::error_text(result.error());
    }
  });
  notify();
}

void AskView::retry(int index) {
  if (asking_ || index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
  std::string question = history_.at(static_cast<std::size_t>(index)).question;
  // Removed before asking, so the retried question reappears at the top. If it was the only entry,
  // emptyChanged fires here and again when insert_running adds it back.
  history_.remove(static_cast<std::size_t>(index));
  if (history_.empty()) Q_EMIT emptyChanged();
  ask(std::move(question));
  notify();
}

void AskView::ask_text(const std::string& question) {
  // Clears the input only if it holds this same question, so other typed text survives.
  if (trimmed(input_) == question) set_input_text({});
  ask(question);
}

void AskView::copyAnswer(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
  const AskEntry& entry = history_.at(static_cast<std::size_t>(index));
  if (!entry.answer) return;
  // The answer as the pipeline gave it: plain "[n]" markers, not links.
  hooks_.copy_text(QString::fromStdString(entry.answer->answer));
  const std::int64_t answered_at = entry.answered_at;
  history_.update(static_cast<std::size_t>(index), [](AskEntry& e) { e.copied = true; });
  notify();
  // Example: copy row 0 answered at t, then ask again; the entry is now row 1 and is still found
  // by t.
  hooks_.after(kCopiedFor, this, [this, answered_at] {
    // The entry may have moved or gone by now.
    if (const auto found = history_.find_answered_at(answered_at)) {
      history_.update(*found, [](AskEntry& e) { e.copied = false; });
      notify();
    }
  });
}

void AskView::openCiteLink(int index, const QString& url, QQuickItem* item) {
  if (index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
  const AskEntry& entry = history_.at(static_cast<std::size_t>(index));
  if (entry.answer) {
    // A cite link that resolves to one of this answer's sources opens that session inside the app;
    // any other URL goes to the external opener.
    if (auto key = cited_key(entry.answer->sources, url.toStdString())) {
      hooks_.dispatch(item, commands::Action::open_session(std::move(*key)));
      return;
    }
  }
  // Model output built from log excerpts: only the opener's safe schemes
  // leave the application.
  hooks_.open_external(QUrl(url));
}

void AskView::openSource(int index, int row) {
  if (index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
  const AskSourceModel* sources = history_.sources(static_cast<std::size_t>(index));
  // The row must lie within the sources model actually shown, which may list fewer than the
  // answer's sources.
  if (sources == nullptr || row < 0 || row >= sources->rowCount()) return;
  Q_EMIT openSession(shell::OpenSessionEvent{sources->sources()[static_cast<std::size_t>(row)].key});
}

}  // namespace lumivore::ask
