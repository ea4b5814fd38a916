// Right-click and "more" menus as real desktop menus (QMenu). A view builds
// its entries and asks for the menu at a point of its window; the menu opens
// on the next turn of the UI thread, and the chosen entry's action is
// dispatched to the window as its key would be.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QPointF>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/action.h"

namespace lumivore::commands {

class PopupMenuEntry {
 public:
  static PopupMenuEntry action(QString title, std::optional<std::string> key_text, Action action);
  static PopupMenuEntry separator();

  PopupMenuEntry&& disabled(bool value = true) && {
    disabled_ = value;
    return std::move(*this);
  }

  bool is_separator() const { return !action_.has_value(); }
  const QString& title() const { return title_; }
  const std::optional<std::string>& key_text() const { return key_text_; }
  bool is_disabled() const { return disabled_; }
  const std::optional<Action>& entry_action() const { return action_; }

 private:
  QString title_;
  std::optional<std::string> key_text_;
  bool disabled_ = false;
  std::optional<Action> action_;
};

// Pops `menu` up at `global` and returns the chosen item, null when the menu
// was dismissed. Tests replace it; the application uses QMenu::exec.
using MenuRunner = std::function<QAction*(QMenu& menu, QPoint global)>;
QAction* exec_menu(QMenu& menu, QPoint global);

// Builds the menu: one item per entry in order, separators included; an
// action entry's item carries its position among the action entries (its
// "tag"), disabled ones counted, so choosing maps back to the right action.
std::unique_ptr<QMenu> build_popup_menu(const std::vector<PopupMenuEntry>& entries);

// The tag of the chosen item, or none.
std::optional<int> chosen_index(const QAction* chosen);

// Shows the menu for `window` at `point` (window coordinates) on the next
// turn of the UI thread. A choice is dispatched to the window, which then
// redraws; a window closed meanwhile drops everything.
void show_context_menu(std::vector<PopupMenuEntry> entries, QQuickWindow* window, QPointF point,
                       MenuRunner runner = exec_menu);

}  // namespace lumivore::commands
