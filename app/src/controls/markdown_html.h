// The rich text a Markdown view shows: core's Markdown rendering, made
// self-contained (images become their alternative text, so nothing is ever
// fetched or read) and given the view's look: compact headings, paragraphs
// 0.6 rem apart, tinted inline code and coloured code blocks in one-cell
// tables whose frames the view draws its rounded panels behind.
#pragma once

#include <QColor>
#include <QString>

#include <string_view>

namespace lumivore::controls {

struct MarkdownColours {
  QColor code_background;  // inline code; the panels are drawn by the view
  QColor link;
  QColor comment;
  QColor string;
  QColor number;
  QColor keyword;
};

// 0.6 rem of the views' 16 px rem.
inline constexpr double kParagraphSpacing = 0.6 * 16;
// The code panel's padding.
inline constexpr int kCodePaddingY = 8;
inline constexpr int kCodePaddingX = 10;

// Empty for an empty source. A line height in percent of the font's own
// applies to the text's paragraphs, headings and list items; 0 keeps the
// rich text's default.
QString markdown_view_html(std::string_view source, const MarkdownColours& colours, int line_height_percent = 0);

}  // namespace lumivore::controls
