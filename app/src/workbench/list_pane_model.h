// The list pane's header and body for the view, from the workbench's state;
// one change signal when anything it shows changed.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "workbench/list_pane_rules.h"

namespace lumivore::workbench {

// Gives QML one ListPaneState. Each property reads straight from the stored state, and all of them
// share the changed signal, so every binding re-reads after any update. QML cannot create it; the
// workbench owns it and feeds it through update.
class ListPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench's")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool titleClickable READ title_clickable NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool hiddenButton READ hidden_button NOTIFY changed)
  Q_PROPERTY(QString hiddenLabel READ hidden_label NOTIFY changed)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  Q_PROPERTY(QString scopeText READ scope_text NOTIFY changed)
  // 0 first scan, 1 sessions, 2 no hit, 3 hits.
  Q_PROPERTY(int body READ body NOTIFY changed)
  Q_PROPERTY(QString noHitTitle READ no_hit_title NOTIFY changed)
  Q_PROPERTY(QString noHitDescription READ no_hit_description NOTIFY changed)
  Q_PROPERTY(bool widen READ widen NOTIFY changed)
  // The "since" control's options: {value (days, 0 for all time), label}.
  Q_PROPERTY(QVariantList rangeOptions READ range_options CONSTANT)

 public:
  explicit ListPaneModel(QObject* parent = nullptr) : QObject(parent) {}

  // Replaces the state and emits changed once, unless the new state equals the current one field
  // by field.
  void update(ListPaneState state);
  const ListPaneState& state() const { return state_; }

  QString title() const { return QString::fromStdString(state_.title); }
  // True only in the all-sessions scope with a session open.
  bool title_clickable() const { return state_.title_closes_detail; }
  QString subtitle() const { return QString::fromStdString(state_.subtitle); }
  bool hidden_button() const { return state_.hidden_button; }
  QString hidden_label() const { return QString::fromStdString(state_.hidden_label); }
  bool searching() const { return state_.searching; }
  QString scope_text() const { return QString::fromStdString(state_.scope_text); }
  // The ListBody value as its number, so Searching reaches the view as 4.
  int body() const { return static_cast<int>(state_.body); }
  QString no_hit_title() const { return QString::fromStdString(state_.no_hit_title); }
  QString no_hit_description() const { return QString::fromStdString(state_.no_hit_description); }
  bool widen() const { return state_.widen; }
  // Built fresh on each read; its entries never change, so the property is CONSTANT.
  QVariantList range_options() const;

 Q_SIGNALS:
  void changed();

 private:
  // Starts default: empty texts, body Sessions and no buttons.
  ListPaneState state_;
};

}  // namespace lumivore::workbench
