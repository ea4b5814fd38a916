#include "controls/markdown_html.h"

#include <QRegularExpression>

#include <string>

#include "analysis/export.h"
#include "controls/code_highlight.h"
#include "style/styles.h"

namespace lumivore::controls {
namespace {

QString css_colour(const QColor& c) {
  const QColor rgb = c.toRgb();
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue()).arg(rgb.alphaF());
}

std::string unescape(std::string_view html) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  out.reserve(html.size());
  for (std::size_t at = 0; at < html.size();) {
    bool matched = false;
    for (const auto& [entity, c] : kEntities) {
      if (html.substr(at).starts_with(entity)) {
        out += c;
        at += entity.size();
        matched = true;
        break;
      }
    }
    if (!matched) out += html[at++];
  }
  return out;
}

QString colour_of(CodeTokenKind kind, const MarkdownColours& colours) {
  switch (kind) {
    case CodeTokenKind::Comment: return colours.comment.name();
    case CodeTokenKind::String: return colours.string.name();
    case CodeTokenKind::Number: return colours.number.name();
    case CodeTokenKind::Keyword: return colours.keyword.name();
  }
  return colours.keyword.name();
}

// The code's text, escaped, with a coloured span per token.
QString highlighted_code(const std::string& code, const QString& language, const MarkdownColours& colours) {
  const std::vector<CodeToken> tokens = highlight_code(code, language.toStdString());
  std::string out;
  std::size_t at = 0;
  auto plain = [&](std::size_t end) {
    out += lumivore_core::exporter::escape(std::string_view(code).substr(at, end - at));
    at = end;
  };
  for (const CodeToken& token : tokens) {
    plain(token.start);
    out += "<span style=\"color:" + colour_of(token.kind, colours).toStdString() + "\">";
    plain(token.start + token.length);
    out += "</span>";
  }
  plain(code.size());
  return QString::fromStdString(out);
}

// Every code block becomes a one-cell table: a frame of its own, with the
// panel's padding, whose rectangle the view reads.
QString code_blocks(const QString& html, const MarkdownColours& colours) {
  static const QRegularExpression block(
      QStringLiteral(R"re(<pre><code(?: class="language-([^"]*)")?>(.*?)</code></pre>)re"),
      QRegularExpression::DotMatchesEverythingOption);
  QString out;
  qsizetype at = 0;
  for (auto it = block.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += html.mid(at, m.capturedStart() - at);
    std::string code = unescape(m.captured(2).toStdString());
    if (code.ends_with('\n')) code.pop_back();
    out += QStringLiteral(
               "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>"
               "<td style=\"padding-top:%1px;padding-bottom:%1px;padding-left:%2px;padding-right:%2px\">"
               "<pre style=\"margin-top:0px;margin-bottom:0px;font-family:monospace\">")
               .arg(kCodePaddingY)
               .arg(kCodePaddingX);
    out += highlighted_code(code, m.captured(1), colours);
    out += QStringLiteral("</pre></td></tr></table>");
    at = m.capturedEnd();
  }
  out += html.mid(at);
  return out;
}

// Block spacing, heading sizes, inline code and link colours as inline
// styles. The only '<' in the text start tags: raw HTML arrives escaped.
QString styled_tags(const QString& html, const MarkdownColours& colours, int line_height_percent) {
  static const QRegularExpression tag(QStringLiteral(R"re(<(p|h[1-6]|ul|ol|blockquote|hr|table|code|a)(?=[\s>/]))re"));
  static const QRegularExpression heading_end(QStringLiteral("</h[1-6]>"));
  const QString spacing = QString::number(kParagraphSpacing);
  QString out;
  qsizetype at = 0;
  bool first_block = true;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString name = m.captured(1);
    const bool heading = name.size() == 2 && name[0] == QLatin1Char('h') && name != QLatin1String("hr");
    // Qt scales a heading's text by its level over any size given to it, so
    // headings are written as paragraphs of the heading's size.
    out += html.mid(at, m.capturedStart(1) - at);
    out += heading ? QStringLiteral("p") : name;
    at = m.capturedEnd();
    QString style;
    if (name == QLatin1String("code")) {
      style = QStringLiteral("background-color:%1;font-family:monospace").arg(css_colour(colours.code_background));
    } else if (name == QLatin1String("a")) {
      style = QStringLiteral("color:%1").arg(colours.link.name());
    } else {
      style = QStringLiteral("margin-top:%1px;margin-bottom:0px").arg(first_block ? QStringLiteral("0") : spacing);
      first_block = false;
      if (heading) {
        style += QStringLiteral(";font-size:%1px;font-weight:600").arg(style::heading_size(name[1].digitValue()));
      }
      if (line_height_percent > 0 && (heading || name == QLatin1String("p"))) {
        style += QStringLiteral(";line-height:%1%").arg(line_height_percent);
      }
    }
    out += QStringLiteral(" style=\"%1\"").arg(style);
  }
  out += html.mid(at);
  out.replace(heading_end, QStringLiteral("</p>"));
  // A tight list's items hold their text directly, without a paragraph.
  if (line_height_percent > 0) {
    out.replace(QStringLiteral("<li>"), QStringLiteral("<li style=\"line-height:%1%\">").arg(line_height_percent));
  }
  return out;
}

// An image would be fetched or read by the rich text; its alternative text
// stands in its place.
QString without_images(const QString& html) {
  static const QRegularExpression image(QStringLiteral(R"re(<img src="[^"]*" alt="([^"]*)"(?: title="[^"]*")? />)re"));
  QString out = html;
  out.replace(image, QStringLiteral("\\1"));
  // cmark writes no other form; should one ever appear, it shows as text.
  out.replace(QStringLiteral("<img"), QStringLiteral("&lt;img"));
  return out;
}

}  // namespace

QString markdown_view_html(std::string_view source, const MarkdownColours& colours, int line_height_percent) {
  if (source.empty()) return {};
  // The ask page's citations ("cite:n") are the view's own links.
  const QString html = QString::fromStdString(lumivore_core::exporter::markdown_to_html(source, "cite"));
  return styled_tags(code_blocks(without_images(html), colours), colours, line_height_percent);
}

}  // namespace lumivore::controls
