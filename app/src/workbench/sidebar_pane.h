// The sidebar's texts and sizes beside its rows, for the view: the status
// line, the indexing bar, the projects area's least height, the fold links
// and the version line.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "workbench/sidebar_status.h"

namespace lumivore::workbench {

// Everything the pane shows except the version line; compared whole so that an unchanged update
// emits nothing.
struct SidebarPaneState {
  SidebarStatus status;
  double projects_min_height = 0;
  bool sessions_folded = false;
  bool projects_folded = false;
  friend bool operator==(const SidebarPaneState&, const SidebarPaneState&) = default;
};

// One changed signal notifies every property, so any field's change makes the view reread all of
// them.
class SidebarPane : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's")
  Q_PROPERTY(QString statusText READ status_text NOTIFY changed)
  // 0 listening, 1 indexing, 2 error.
  Q_PROPERTY(int statusTone READ status_tone NOTIFY changed)
  Q_PROPERTY(bool progress READ progress NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(double projectsMinHeight READ projects_min_height NOTIFY changed)
  Q_PROPERTY(QString sessionsFoldLabel READ sessions_fold_label NOTIFY changed)
  Q_PROPERTY(QString projectsFoldLabel READ projects_fold_label NOTIFY changed)
  Q_PROPERTY(bool sessionsFolded READ sessions_folded NOTIFY changed)
  Q_PROPERTY(bool projectsFolded READ projects_folded NOTIFY changed)
  Q_PROPERTY(QString versionLine READ version_line CONSTANT)

 public:
  explicit SidebarPane(QObject* parent = nullptr);

  // Emits changed only when the new state differs from the current one.
  void update(SidebarPaneState state);
  const SidebarPaneState& state() const { return state_; }

  QString status_text() const { return QString::fromStdString(state_.status.text); }
  int status_tone() const { return static_cast<int>(state_.status.tone); }
  bool progress() const { return state_.status.progress; }
  double fraction() const { return state_.status.fraction; }
  double projects_min_height() const { return state_.projects_min_height; }
  // The label comes from fold_label of the section's folded flag, so it follows that flag.
  QString sessions_fold_label() const { return QString::fromUtf8(fold_label(state_.sessions_folded)); }
  QString projects_fold_label() const { return QString::fromUtf8(fold_label(state_.projects_folded)); }
  bool sessions_folded() const { return state_.sessions_folded; }
  bool projects_folded() const { return state_.projects_folded; }
  // Fixed in the constructor, hence CONSTANT with no notify signal.
  QString version_line() const { return version_; }

 Q_SIGNALS:
  // Sent once per real change of state, for all properties together.
  void changed();

 private:
  // Starts default-built, so a first update with a default state emits nothing.
  SidebarPaneState state_;
  // Built once from the version constant.
  QString version_;
};

}  // namespace lumivore::workbench
