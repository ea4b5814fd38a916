/*
 * Turns Markdown source into styled HTML with markdown_view_html, rebuilding when the source, the
 * line height or the palette changes. It also follows a QQuickTextDocument: each content or
 * layout-size change schedules one deferred read of the code blocks' table frames. When those
 * rectangles change, it publishes them as panels. is_markdown_view_text recognises a text item by
 * a sibling MarkdownDocument bound to its document.
 */
#include "controls/markdown_document.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickItem>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "controls/markdown_html.h"
#include "jobs/post.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

// Maps theme roles to syntax roles: strings use success, numbers warning and keywords info.
MarkdownColours colours_of(const theme::Theme& theme) {
  return MarkdownColours{
      .code_background = theme.bg_subtle(),
      .link = theme.link(),
      .comment = theme.text_muted(),
      .string = theme.success(),
      .number = theme.warning(),
      .keyword = theme.info(),
  };
}

}  // namespace

MarkdownDocument::MarkdownDocument(QObject* parent) : QObject(parent) {
  // The syntax colours and the code background follow the palette.
  connect(&theme::Theme::instance(), &theme::Theme::paletteChanged, this, &MarkdownDocument::rebuild);
}

void MarkdownDocument::set_source(const QString& source) {
  if (source == source_) return;
  source_ = source;
  Q_EMIT sourceChanged();
  rebuild();
}

void MarkdownDocument::set_line_height(qreal line_height) {
  if (line_height == line_height_) return;
  line_height_ = line_height;
  Q_EMIT lineHeightChanged();
  rebuild();
}

void MarkdownDocument::rebuild() {
  ++builds_;
  // The line height becomes a rounded percentage, so 1.5 gives 150. A value of 0 gives 0, for
  // which markdown_html adds no line-height styles.
  QString html = markdown_view_html(source_.toStdString(), colours_of(theme::Theme::instance()),
                                    static_cast<int>(line_height_ * 100 + 0.5));
  // builds_ counts every attempt, but identical HTML, for example after a palette change that
  // alters none of these colours, emits nothing.
  if (html == html_) return;
  html_ = std::move(html);
  Q_EMIT htmlChanged();
}

void MarkdownDocument::set_document(QQuickTextDocument* document) {
  if (document == document_) return;
  if (document_ != nullptr) {
    // Both the old document and its layout are disconnected, matching the two connections made
    // below.
    document_->textDocument()->disconnect(this);
    document_->textDocument()->documentLayout()->disconnect(this);
  }
  document_ = document;
  if (document_ != nullptr) {
    QTextDocument* text = document_->textDocument();
    connect(text, &QTextDocument::contentsChanged, this, &MarkdownDocument::schedule_panels);
    connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownDocument::schedule_panels);
  }
  Q_EMIT documentChanged();
  // A newly bound document is read once even if it never signals a change.
  schedule_panels();
}

void MarkdownDocument::schedule_panels() {
  // Once the edit's text and width settled, not in the middle of a change.
  if (panels_pending_) return;
  // Every request made before the posted job runs collapses into a single read.
  panels_pending_ = true;
  jobs::post(this, [this] {
    // The flag is cleared before reading, so a change caused during the read schedules a new one.
    panels_pending_ = false;
    read_panels();
  });
}

void MarkdownDocument::read_panels() {
  QList<QRectF> panels;
  if (document_ != nullptr) {
    QTextDocument* text = document_->textDocument();
    QAbstractTextDocumentLayout* layout = text->documentLayout();
    // Code blocks are the document's only tables (the rendering makes no
    // other and raw HTML arrives as text).
    for (QTextFrame* frame : text->rootFrame()->childFrames()) {
      const auto* table = qobject_cast<QTextTable*>(frame);
      if (table == nullptr) continue;
      // Qt gives a table's frame rectangle at its cell's content, sized
      // with the table's margins: the panel is the cell's padding box.
      const QTextTableCellFormat cell = table->cellAt(0, 0).format().toTableCellFormat();
      const QTextTableFormat format = table->format();
      const QRectF frame_rect = layout->frameBoundingRect(frame);
      // For example, a frame at (10, 20) sized 300 x 80, with a cell padding of 12 left and 8 top
      // and zero table margins, gives a panel at (-2, 12) sized 300 x 80.
      panels.append(QRectF(frame_rect.x() - cell.leftPadding(), frame_rect.y() - cell.topPadding(),
                           frame_rect.width() - format.leftMargin() - format.rightMargin(),
                           frame_rect.height() - format.topMargin() - format.bottomMargin()));
    }
  }
  // An unchanged list emits nothing, so layout changes that move no code block cause no panel
  // update.
  if (panels == panels_) return;
  panels_ = std::move(panels);
  Q_EMIT panelsChanged();
}

QVariantList MarkdownDocument::panels() const {
  QVariantList out;
  out.reserve(panels_.size());
  // Each QRectF is wrapped in a QVariant for QML.
  for (const QRectF& r : panels_) out.append(r);
  return out;
}

bool is_markdown_view_text(const QQuickItem* item) {
  // A null item, an item without a parent, or one without a textDocument property is never a
  // Markdown view's text.
  if (item == nullptr || item->parentItem() == nullptr) return false;
  const auto document = item->property("textDocument").value<QQuickTextDocument*>();
  if (document == nullptr) return false;
  // All QObject children of the parent are scanned, not only visual items, because a
  // MarkdownDocument is a plain QObject.
  for (const QObject* sibling : item->parentItem()->children()) {
    const auto* markdown = qobject_cast<const MarkdownDocument*>(sibling);
    if (markdown != nullptr && markdown->document() == document) return true;
  }
  return false;
}

}  // namespace lumivore::controls
