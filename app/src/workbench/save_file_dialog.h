// The export's save dialog: Qt Widgets' own file dialog in save mode, window
// modal over the app's window and never blocking the UI thread; the Quick
// dialog's save mode on X11 could not be confirmed.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QFileDialog;
class QQuickWindow;

namespace lumivore::workbench {

class SaveFileDialog : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit SaveFileDialog(QObject* parent = nullptr);
  ~SaveFileDialog() override;

  // Opens over `over` (none: free standing) with `target`'s name preselected
  // in its folder, filtered to HTML or Markdown. A dialog still open is
  // dropped unanswered: only the newest request gets an answer.
  Q_INVOKABLE void ask(bool html, const QUrl& target, QQuickWindow* over);

 Q_SIGNALS:
  // The chosen local path, or "" when cancelled.
  void chosen(const QString& path);

 private:
  void answer(int result);
  // Closes an open dialog without an answer.
  void drop();

  struct Later {
    void operator()(QFileDialog* dialog) const;
  };
  std::unique_ptr<QFileDialog, Later> dialog_;
};

}  // namespace lumivore::workbench
