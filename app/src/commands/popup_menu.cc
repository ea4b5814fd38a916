/*
 * Builds a desktop menu from a list of entries, runs it, and turns the chosen item back into that
 * entry's action. Each action entry's item carries an integer tag in a dynamic property; after the
 * menu closes, the tag is matched against a second walk over the same entries that skips
 * separators the same way, so both walks must count alike. Showing is deferred through the job
 * queue and guarded by a watched window pointer, checked both before the menu opens and after it
 * closes.
 */
#include "commands/popup_menu.h"

#include <QPointer>

#include "commands/dispatch.h"
#include "commands/key_map.h"
#include "jobs/post.h"

namespace lumivore::commands {
namespace {

// Name of the dynamic property that holds each item's tag.
constexpr const char* kTagProperty = "lumivoreTag";

// "&" would make a mnemonic of the next letter.
QString plain_menu_text(const QString& title) {
  QString out = title;
  // For example "A & B" becomes "A && B", which the menu shows with one literal ampersand.
  out.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return out;
}

}  // namespace

PopupMenuEntry PopupMenuEntry::action(QString title, std::optional<std::string> key_text, Action action) {
  PopupMenuEntry entry;
  entry.title_ = std::move(title);
  entry.key_text_ = std::move(key_text);
  entry.action_ = std::move(action);
  return entry;
}

// A default entry has no action, and that absence is what makes it a separator.
PopupMenuEntry PopupMenuEntry::separator() { return PopupMenuEntry(); }

QAction* exec_menu(QMenu& menu, QPoint global) { return menu.exec(global); }

std::unique_ptr<QMenu> build_popup_menu(const std::vector<PopupMenuEntry>& entries) {
  auto menu = std::make_unique<QMenu>();
  int tag = 0;
  for (const PopupMenuEntry& entry : entries) {
    if (entry.is_separator()) {
      menu->addSeparator();
      continue;
    }
    QString text = plain_menu_text(entry.title());
    // The text after a tab is the shortcut column; showing it registers no
    // shortcut, which would outlive the menu.
    if (entry.key_text()) {
      // The key text is converted for display, as "shift-cmd-c" becomes "Ctrl+Shift+C"; an empty
      // result adds no tab and no column.
      const QString shortcut = shortcut_text(*entry.key_text());
      if (!shortcut.isEmpty()) text += QLatin1Char('\t') + shortcut;
    }
    QAction* item = menu->addAction(text);
    item->setEnabled(!entry.is_disabled());
    // Tags count every non-separator entry, disabled ones included: disabled A, separator, B gives
    // A tag 0 and B tag 1.
    item->setProperty(kTagProperty, tag++);
  }
  return menu;
}

std::optional<int> chosen_index(const QAction* chosen) {
  // A dismissed menu or a disabled item gives no choice, and so does an action that lacks the tag
  // property.
  if (chosen == nullptr || !chosen->isEnabled()) return std::nullopt;
  const QVariant tag = chosen->property(kTagProperty);
  if (!tag.isValid()) return std::nullopt;
  return tag.toInt();
}

void show_context_menu(std::vector<PopupMenuEntry> entries, QQuickWindow* window, QPointF point,
                       MenuRunner runner) {
  if (window == nullptr) return;
  // The entries and the runner move into the job, and the QPointer lets the job see whether the
  // window was deleted before it runs.
  jobs::post(window, [entries = std::move(entries), window = QPointer<QQuickWindow>(window), point,
                      runner = std::move(runner)]() mutable {
    if (!window) return;
    std::unique_ptr<QMenu> menu = build_popup_menu(entries);
    const QPoint global = window->mapToGlobal(point).toPoint();
    // The runner blocks until the menu closes.
    const std::optional<int> index = chosen_index(runner(*menu, global));
    // The nested event loop may have closed the window.
    if (!window) return;
    if (index) {
      // Counts exactly as build_popup_menu does; a tagged entry is never a separator, so its
      // action always holds a value.
      int tag = 0;
      for (const PopupMenuEntry& entry : entries) {
        if (entry.is_separator()) continue;
        if (tag++ == *index) {
          dispatch(window, *entry.entry_action());
          break;
        }
      }
    }
    // A redraw is requested whether or not anything was chosen.
    if (window) window->update();
  });
}

}  // namespace lumivore::commands
