// The application menu bar: six menus whose items dispatch actions. Two
// titles and three check marks follow five flags, so the bar is a function
// of them, rebuilt only when one changes.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

#include "commands/action.h"

namespace lumivore::commands {

struct MenuBarFlags {
  bool mine_only = false;
  bool system_messages = false;
  bool show_hidden = false;
  bool starred = false;
  bool hidden = false;
  friend bool operator==(const MenuBarFlags&, const MenuBarFlags&) = default;
};

// The text inputs' own commands, which the edit menu's items run on the
// focused input.
enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuItem {
  bool separator = false;
  QString title;
  std::optional<ActionKind> action;
  std::optional<EditCommand> edit;
  // Only the three toggles carry a check mark, shown while `checked`.
  bool checkable = false;
  bool checked = false;
  // What the item shows as its key, Qt's text ("Ctrl+Shift+E"); empty for none.
  QString shortcut;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Menu {
  QString title;
  std::vector<MenuItem> items;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// The menus left to right. Without a Linux counterpart the services menu,
// "隐藏其他" and "检查更新…" are left out, and their separators collapse.
std::vector<Menu> build_menu_bar(MenuBarFlags flags);

// The menu bar for QML: the menus as lists of plain maps, replaced whole when
// the flags change. The window's menu bar binds them and reports choices.
class MenuBarModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application")
  Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)

 public:
  explicit MenuBarModel(QObject* parent = nullptr);

  const MenuBarFlags& flags() const { return flags_; }
  // Rebuilds and notifies only when the flags differ from the last ones.
  void set_flags(MenuBarFlags flags);
  // The same on the next turn of the UI thread: a render that notices a
  // change asks for the rebuild and never rebuilds inside itself.
  void request_flags(MenuBarFlags flags);
  const std::vector<Menu>& model() const { return menus_; }
  QVariantList menus() const;

  // The item at (menu, item) was chosen in `window` (a QQuickWindow):
  // its action is dispatched there, or its edit command run on the focused
  // input.
  Q_INVOKABLE void trigger(QObject* window, int menu, int item) const;

 Q_SIGNALS:
  void menusChanged();

 private:
  MenuBarFlags flags_;
  std::vector<Menu> menus_;
};

}  // namespace lumivore::commands
