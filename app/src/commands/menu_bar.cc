/*
 * Builds the menus as plain data from five flags and exposes them to QML as lists of maps. Each
 * item carries an action, an edit command, or neither. trigger() maps a (menu, item) index pair
 * back to that item and either dispatches its action or runs its edit command on the focused
 * input. Action items read their shown shortcut from the key map, and edit items read theirs from
 * the edit command's key, so the menu text follows the bindings.
 */
#include "commands/menu_bar.h"

#include <QKeySequence>
#include <QQuickWindow>
#include <QVariantMap>

#include "commands/dispatch.h"
#include "commands/edit_commands.h"
#include "commands/key_map.h"
#include "jobs/post.h"

namespace lumivore::commands {
namespace {

MenuItem separator() {
  MenuItem out;
  out.separator = true;
  return out;
}

// The shortcut stays empty for an action with no keystroke, such as About, Zoom or OpenMainWindow.
// For example, ExportHtml finds "shift-cmd-e" and shows "Ctrl+Shift+E".
MenuItem item(const char* title, ActionKind action) {
  const std::optional<std::string_view> keystroke = keystroke_of(action);
  MenuItem out;
  out.title = QString::fromUtf8(title);
  out.action = action;
  if (keystroke) out.shortcut = shortcut_text(*keystroke);
  return out;
}

MenuItem toggle_item(const char* title, ActionKind action, bool checked) {
  MenuItem out = item(title, action);
  out.checkable = true;
  out.checked = checked;
  return out;
}

// An edit item sets no action, so trigger runs its edit command. Its shortcut is Qt's native text
// for edit_command_key.
MenuItem edit_item(const char* title, EditCommand command) {
  MenuItem out;
  out.title = QString::fromUtf8(title);
  out.edit = command;
  out.shortcut = QKeySequence(edit_command_key(command)).toString(QKeySequence::NativeText);
  return out;
}

}  // namespace

// The menus are, left to right, 0 Lumivore, 1 file, 2 edit, 3 view, 4 session and 5 window.
// trigger() addresses items by these indices with separators counted, so inserting an item shifts
// every index after it.
std::vector<Menu> build_menu_bar(MenuBarFlags flags) {
  using K = ActionKind;
  std::vector<Menu> menus;
  menus.push_back({QStringLiteral("Lumivore"),
                   {item("关于 Lumivore", K::About), separator(), item("设置…", K::OpenSettings), separator(),
                    item("隐藏 Lumivore", K::HideApp), separator(), item("退出 Lumivore", K::Quit)}});
  menus.push_back({QString::fromUtf8("文件"),
                   {item("导出为 Markdown…", K::ExportMarkdown), item("导出为网页…", K::ExportHtml), separator(),
                    item("在文件管理器中显示", K::RevealInFinder)}});
  menus.push_back({QString::fromUtf8("编辑"),
                   {edit_item("撤销", EditCommand::Undo), edit_item("重做", EditCommand::Redo), separator(),
                    edit_item("剪切", EditCommand::Cut), edit_item("复制", EditCommand::Copy),
                    edit_item("粘贴", EditCommand::Paste), edit_item("全选", EditCommand::SelectAll), separator(),
                    item("查找", K::Find)}});
  menus.push_back({QString::fromUtf8("显示"),
                   {item("行情看板", K::ShowDashboard), item("每日回顾", K::ShowJournal), item("问历史", K::ShowAsk),
                    item("全部会话", K::ShowSessions), separator(), item("上一天", K::PrevDay),
                    item("下一天", K::NextDay), separator(), item("对话", K::ShowTranscript),
                    item("上下文", K::ShowContext), separator(),
                    toggle_item("只看我的消息", K::ToggleMineOnly, flags.mine_only),
                    toggle_item("显示系统消息", K::ToggleSystemMessages, flags.system_messages),
                    toggle_item("显示已隐藏", K::ToggleShowHidden, flags.show_hidden)}});
  // The starred and hidden flags choose the titles of the ToggleStar and ToggleHideSession items.
  menus.push_back({QString::fromUtf8("会话"),
                   {item(flags.starred ? "取消收藏" : "收藏", K::ToggleStar), item("添加备注…", K::EditNote),
                    separator(), item("复制恢复命令", K::CopyResume), item("AI 回顾", K::AiReview), separator(),
                    item(flags.hidden ? "取消隐藏" : "隐藏会话", K::ToggleHideSession)}});
  menus.push_back({QString::fromUtf8("窗口"),
                   {item("最小化", K::Minimize), item("缩放", K::Zoom), separator(),
                    item("打开 Lumivore", K::OpenMainWindow)}});
  return menus;
}

// Builds the menus from the default flags, which are all false. This works because menus_ is
// declared after flags_ and so is initialized after it.
MenuBarModel::MenuBarModel(QObject* parent) : QObject(parent), menus_(build_menu_bar(flags_)) {}

void MenuBarModel::set_flags(MenuBarFlags flags) {
  if (flags == flags_) return;
  flags_ = flags;
  menus_ = build_menu_bar(flags_);
  Q_EMIT menusChanged();
}

void MenuBarModel::request_flags(MenuBarFlags flags) {
  // Defers set_flags to a posted job instead of calling it now, so the rebuild and its signal
  // happen outside the caller's current work.
  jobs::post(this, [this, flags] { set_flags(flags); });
}

// Only the display fields are exported. The action and edit command stay in menus_, and QML
// reports a choice back by its indices.
QVariantList MenuBarModel::menus() const {
  QVariantList out;
  for (const Menu& menu : menus_) {
    QVariantList items;
    for (const MenuItem& i : menu.items) {
      items.append(QVariantMap{{QStringLiteral("separator"), i.separator},
                               {QStringLiteral("title"), i.title},
                               {QStringLiteral("checkable"), i.checkable},
                               {QStringLiteral("checked"), i.checked},
                               {QStringLiteral("shortcut"), i.shortcut}});
    }
    out.append(QVariantMap{{QStringLiteral("title"), menu.title}, {QStringLiteral("items"), items}});
  }
  return out;
}

void MenuBarModel::trigger(QObject* window, int menu, int item) const {
  // An index out of range on either level is ignored without any error.
  if (menu < 0 || menu >= static_cast<int>(menus_.size())) return;
  const std::vector<MenuItem>& items = menus_[menu].items;
  if (item < 0 || item >= static_cast<int>(items.size())) return;
  const MenuItem& chosen = items[item];
  // qobject_cast gives null for any object that is not a QQuickWindow. In the tests, a null window
  // still lets dispatch reach the application handler.
  auto* quick_window = qobject_cast<QQuickWindow*>(window);
  // The edit command is checked first. A separator has neither an edit command nor an action, so
  // triggering it does nothing.
  if (chosen.edit) {
    run_edit_command(quick_window, *chosen.edit);
  } else if (chosen.action) {
    dispatch(quick_window, Action::unit(*chosen.action));
  }
}

}  // namespace lumivore::commands
