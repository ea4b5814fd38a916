// The lists panel's view model: today's tokens by model and by project,
// where the week's quota went, and the newest calls, as rows of finished
// texts. A project row with a path scopes the session list.
#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "dashboard/dash_data.h"
#include "views/view_events.h"
#include "views/view_model.h"

namespace lumivore::dashboard {

class DashLists : public lumivore::views::ViewModel {
  Q_OBJECT
  QML_NAMED_ELEMENT(DashListsModel)
  QML_UNCREATABLE("made by the dashboard")
  Q_PROPERTY(bool narrow READ narrow NOTIFY listsChanged)
  Q_PROPERTY(bool ranksEmpty READ ranks_empty NOTIFY listsChanged)
  Q_PROPERTY(QVariantList models READ models NOTIFY listsChanged)
  Q_PROPERTY(QVariantList projects READ projects NOTIFY listsChanged)
  Q_PROPERTY(QVariantList shares READ shares NOTIFY listsChanged)
  Q_PROPERTY(QVariantList recent READ recent NOTIFY listsChanged)

 public:
  explicit DashLists(QObject* parent = nullptr);

  void set_data(std::shared_ptr<const DashData> data);
  void set_narrow(bool narrow);
  bool narrow() const { return narrow_; }
  bool ranks_empty() const { return models_.isEmpty() && projects_.isEmpty() && shares_.isEmpty(); }
  QVariantList models() const { return models_; }
  QVariantList projects() const { return projects_; }
  QVariantList shares() const { return shares_; }
  QVariantList recent() const { return recent_; }

  // A click on project row i: only a row with a path asks for the scope.
  Q_INVOKABLE void projectClicked(int row);

 Q_SIGNALS:
  void listsChanged();
  void scopeProject(const lumivore::shell::ScopeProjectEvent& event);

 private:
  void rebuild();

  std::shared_ptr<const DashData> data_;
  bool narrow_ = false;
  QVariantList models_;
  QVariantList projects_;
  QVariantList shares_;
  QVariantList recent_;
};

}  // namespace lumivore::dashboard
