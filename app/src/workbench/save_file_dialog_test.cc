// The save dialog offscreen: it opens without blocking, over the window, in
// save mode with the suggested name, and answers with the path or "".
#include "workbench/save_file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "testing/temp_env.h"

namespace lumivore::workbench {
namespace {

// Finds the dialog by scanning top-level widgets, because the asker keeps its dialog private. Only
// a visible one counts, so a dropped dialog that still awaits deleteLater is skipped.
QFileDialog* open_dialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (dialog && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

TEST(SaveFileDialogTest, AnswersWithTheTypedPathOrNothing) {
  lumivore_core::testing::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  QQuickWindow window;
  window.show();
  struct Case {
    bool html;
    QString suggested, typed, filter;
    bool accept;
    QString answer;
  };
  // The three cases: a typed name replaces the suggestion, an untouched suggestion is accepted as
  // it is, and a rejection answers with "".
  const Case cases[] = {
      {false, "a.md", "typed.md", "Markdown (*.md)", true, folder + "/typed.md"},
      {true, "a.html", "", "HTML (*.html *.htm)", true, folder + "/a.html"},
      {false, "a.md", "", "Markdown (*.md)", false, ""},
  };
  for (const Case& c : cases) {
    // Each case gets its own asker and spy, so the one-answer count is checked per case.
    SaveFileDialog asker;
    QSignalSpy chosen(&asker, &SaveFileDialog::chosen);
    asker.ask(c.html, QUrl::fromLocalFile(folder + "/" + c.suggested), &window);
    QFileDialog* dialog = open_dialog();
    ASSERT_NE(dialog, nullptr) << c.suggested.toStdString();
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The window handle exists only because ask created the native window via winId when given a
    // window to hang over.
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), &window);
    EXPECT_EQ(dialog->selectedNameFilter(), c.filter);
    EXPECT_EQ(dialog->directory().absolutePath(), folder);
    // Qt's own texts in the UI's language, as the rest of the window.
    EXPECT_EQ(dialog->windowTitle(), "另存为");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "保存(&S)");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), c.suggested);
    // Nothing may be emitted yet: ask returns while the dialog is still open, without waiting for
    // an answer.
    EXPECT_EQ(chosen.count(), 0);
    if (!c.typed.isEmpty()) {
      // Selecting everything first makes the typed text replace the suggested name instead of
      // adding to it.
      name->selectAll();
      QTest::keyClicks(name, c.typed);
    }
    if (c.accept) {
      // The save button's own slot, reading the name field.
      QMetaObject::invokeMethod(dialog, "accept");
    } else {
      dialog->reject();
    }
    ASSERT_EQ(chosen.count(), 1) << name->text().toStdString();
    EXPECT_EQ(chosen.at(0).at(0).toString(), c.answer);
    // No visible dialog remains after the answer, even if the released object still waits for
    // deleteLater.
    EXPECT_EQ(open_dialog(), nullptr);
  }
}

TEST(SaveFileDialogTest, ANewRequestDropsTheOpenDialogUnanswered) {
  lumivore_core::testing::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  SaveFileDialog asker;
  QSignalSpy chosen(&asker, &SaveFileDialog::chosen);
  asker.ask(false, QUrl::fromLocalFile(folder + "/first.md"), nullptr);
  QFileDialog* first = open_dialog();
  asker.ask(false, QUrl::fromLocalFile(folder + "/second.md"), nullptr);
  // drop hid the first dialog, and its deleteLater has not run, because no event loop turned in
  // between; so the pointer can still be read.
  EXPECT_FALSE(first->isVisible());
  QFileDialog* second = open_dialog();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  second->reject();
  // Only one answer arrives: the dropped first dialog gives none, and the rejected second one
  // gives "".
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), "");
}

}  // namespace
}  // namespace lumivore::workbench
