/*
 * Shows one non-blocking save dialog at a time for QML and reports the picked path through chosen.
 * ask drops any open dialog, then builds and opens a new one. Its finished signal reaches answer,
 * which reads the selection, releases the dialog and emits once. Release goes through deleteLater,
 * so a dialog ended from inside its own finished signal is not destroyed while that signal runs.
 */
#include "workbench/save_file_dialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QQuickWindow>
#include <QWindow>

namespace lumivore::workbench {

// The dialog may be inside its own signal when dropped.
void SaveFileDialog::Later::operator()(QFileDialog* dialog) const { dialog->deleteLater(); }

SaveFileDialog::SaveFileDialog(QObject* parent) : QObject(parent) {}

SaveFileDialog::~SaveFileDialog() { drop(); }

void SaveFileDialog::drop() {
  if (!dialog_) return;
  // Disconnecting first means no later finished from this dialog reaches answer, so a dropped
  // dialog stays unanswered.
  disconnect(dialog_.get(), nullptr, this, nullptr);
  dialog_->hide();
  dialog_.reset();
}

void SaveFileDialog::ask(bool html, const QUrl& target, QQuickWindow* over) {
  drop();
  dialog_.reset(new QFileDialog);
  QFileDialog& dialog = *dialog_;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(html ? QStringLiteral("HTML (*.html *.htm)") : QStringLiteral("Markdown (*.md)"));
  const QString path = target.toLocalFile();
  dialog.setDirectory(QFileInfo(path).absolutePath());
  dialog.selectFile(QFileInfo(path).fileName());
  dialog.setWindowModality(Qt::WindowModal);
  if (over) {
    dialog.winId();  // creates the dialog's window, to hang it over the app's
    if (QWindow* handle = dialog.windowHandle()) handle->setTransientParent(over);
  }
  connect(&dialog, &QDialog::finished, this, &SaveFileDialog::answer);
  dialog.open();
}

void SaveFileDialog::answer(int result) {
  if (!dialog_) return;
  const QStringList files = dialog_->selectedFiles();
  // The selection is read before the reset releases the dialog. Afterwards the guard above turns
  // any further finished into a no-op.
  dialog_.reset();
  // A rejection and an accepted dialog with no selection both answer with an empty path.
  Q_EMIT chosen(result == QDialog::Accepted && !files.isEmpty() ? files.front() : QString());
}

}  // namespace lumivore::workbench
