// The Markdown view loaded offscreen: its look, its palette, its panels and
// that it never loads a resource.
#include <gtest/gtest.h>

#include <cstdio>
#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <sys/inotify.h>
#include <unistd.h>

#include "assets/embedded.h"
#include "controls/markdown_document.h"
#include "controls/markdown_html.h"
#include "testing/harness.h"
#include "testing/temp_env.h"
#include "testing/url_recorder.h"
#include "theme/fake_desktop_settings.h"
#include "theme/theme.h"

namespace lumivore::controls {
namespace {

using lumivore_core::testing::ScopedEnv;
using lumivore_core::testing::TempDir;
using lumivore_core::testing::write_file;

// Backslashes are doubled first, so the backslashes added later for quotes and newlines are not
// doubled again. The result is a double-quoted QML string literal: a"b on two lines becomes
// "a\"b\non two lines" written on one line.
QString qml_string(const QString& text) {
  QString out = text;
  out.replace('\\', "\\\\").replace('"', "\\\"").replace('\n', "\\n");
  return '"' + out + '"';
}

// Each test starts with the appearance variable unset and a fake desktop that answers light, so
// the theme begins in its light palette.
class MarkdownViewTest : public ::testing::Test {
 protected:
  MarkdownViewTest() {
    env_.unset("LUMIVORE_APPEARANCE");
    auto desktop = std::make_unique<theme::FakeDesktopSettings>();
    theme::DesktopAppearance light;
    light.dark = false;
    desktop->answer = light;
    // The raw pointer is taken before ownership moves into the theme. After the move the
    // unique_ptr is empty, and desktop_ is how a test later switches the fake to dark.
    desktop_ = desktop.get();
    theme::Theme::install(std::move(desktop));
  }
  // The view is destroyed while the fake desktop is still installed. Only then is the theme given
  // a desktop source with no fake behind it.
  ~MarkdownViewTest() override {
    view_.reset();
    theme::Theme::install(std::make_unique<theme::NoDesktopSettings>());
  }

  // A MarkdownView of `source`, 400 px wide, as the root of a view.
  QQuickItem* load(const QString& source) {
    // The QML file is written into the temporary directory with the source embedded through
    // qml_string. The 420 px window leaves room for the 400 px item.
    write_file(dir_ / "View.qml", "import QtQuick\nimport Lumivore\nItem {\n  MarkdownView { objectName: \"md\"; width: 400; source: " +
                                      qml_string(source).toStdString() + " }\n}\n");
    auto view = testing::load_view(url("View.qml"), {}, QSize(420, 600));
    EXPECT_TRUE(view.has_value()) << view.error().to_string();
    // A failed load is recorded by the EXPECT above and yields null. Every caller asserts non-null
    // before using the item.
    if (!view) return nullptr;
    view_ = std::move(*view);
    // One turn of the event loop runs work posted during loading before the test reads the item's
    // document.
    QCoreApplication::processEvents();
    return testing::find_item(view_->rootObject(), "md");
  }

  QUrl url(const char* name) const { return QUrl::fromLocalFile(QString::fromStdString((dir_ / name).string())); }

  // This returns the first direct child that is a QQuickTextEdit, or null. document() dereferences
  // the result without a check, so it needs a view that has one.
  static QQuickItem* text_edit(QQuickItem* markdown) {
    for (QQuickItem* child : markdown->childItems()) {
      if (child->inherits("QQuickTextEdit")) return child;
    }
    return nullptr;
  }
  // The link targets as the document holds them, in order.
  static QStringList anchors_of(QQuickItem* md) {
    QStringList anchors;
    // Every fragment with an anchor format adds its href. A link split over several fragments
    // would therefore be listed once per fragment.
    for (QTextBlock b = document(md)->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isAnchor()) anchors.append(it.fragment().charFormat().anchorHref());
      }
    }
    return anchors;
  }

  static QTextDocument* document(QQuickItem* markdown) {
    return text_edit(markdown)->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  }
  static MarkdownDocument* helper(QQuickItem* markdown) { return markdown->findChild<MarkdownDocument*>(); }
  // The rounded panels drawn behind the code blocks.
  static std::vector<QQuickItem*> panels(QQuickItem* item) {
    // The walk is depth-first and collects Rectangles at any depth, each parent before its
    // descendants.
    std::vector<QQuickItem*> out;
    for (QQuickItem* child : item->childItems()) {
      if (child->inherits("QQuickRectangle")) out.push_back(child);
      for (QQuickItem* inner : panels(child)) out.push_back(inner);
    }
    return out;
  }

  ScopedEnv env_;
  TempDir dir_;
  theme::FakeDesktopSettings* desktop_ = nullptr;
  std::unique_ptr<QQuickView> view_;
};

// Each block's size and weight are read from its first fragment. Levels 1 to 3 must be 15 px and
// levels 4 and 5 must be 14 px, like the body, and every heading must be at least DemiBold.
TEST_F(MarkdownViewTest, HeadingsOneToThreeAre15PxDeeperOnes14) {
  QQuickItem* md = load("# one\n\n## two\n\n### three\n\n#### four\n\n##### five\n\nbody");
  ASSERT_NE(md, nullptr);
  std::vector<std::pair<std::string, int>> sizes;  // text, px
  for (QTextBlock block = document(md)->begin(); block.isValid(); block = block.next()) {
    const QFont font = block.begin().fragment().charFormat().font();
    sizes.emplace_back(block.text().trimmed().toStdString(), font.pixelSize());
    if (block.text().trimmed() != "body") {
      EXPECT_GE(font.weight(), QFont::DemiBold) << block.text().toStdString();
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, int>>{
                       {"one", 15}, {"two", 15}, {"three", 15}, {"four", 14}, {"five", 14}, {"body", 14}}));
}

// The gap between the first two paragraphs must be kParagraphSpacing (9.6 px) within 0.6. The code
// block must have exactly one panel, offset from its text by the padding constants.
TEST_F(MarkdownViewTest, ParagraphsAreSpacedAndCodeSitsInPaddedPanels) {
  QQuickItem* md = load("first\n\nsecond\n\n```sh\necho hi\n```");
  ASSERT_NE(md, nullptr);
  QTextDocument* doc = document(md);
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  const QRectF first = layout->blockBoundingRect(doc->begin());
  const QRectF second = layout->blockBoundingRect(doc->begin().next());
  EXPECT_EQ(first.top(), 0);
  EXPECT_NEAR(second.top() - first.bottom(), kParagraphSpacing, 0.6);

  const auto shown = panels(md);
  ASSERT_EQ(shown.size(), 1u);
  const QQuickItem* panel = shown.front();
  EXPECT_EQ(panel->property("radius").toReal(), 6);
  EXPECT_EQ(panel->property("color").value<QColor>(), theme::Theme::instance().bg_subtle());
  EXPECT_NEAR(panel->width(), 400, 1);
  // The code's first line starts 10 px in and 8 px down from the panel.
  QTextBlock code;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.text() == "echo hi") code = b;
  }
  ASSERT_TRUE(code.isValid());
  const QPointF origin = layout->blockBoundingRect(code).topLeft();
  EXPECT_EQ(panel->x(), 0);
  EXPECT_NEAR(origin.x() - panel->x(), kCodePaddingX, 0.6);
  EXPECT_NEAR(origin.y() - panel->y(), kCodePaddingY, 0.6);
  // The panel starts one paragraph spacing below the second paragraph. Its height is 8 + the code
  // line's height + 8.
  EXPECT_NEAR(panel->y(), second.bottom() + kParagraphSpacing, 0.6);
  EXPECT_NEAR(panel->height(), kCodePaddingY + code.layout()->boundingRect().height() + kCodePaddingY, 1);
}

// The colour of the text at the first occurrence of `needle`.
QTextCharFormat format_at(QTextDocument* doc, const QString& needle) {
  // After find(), the cursor's position is the end of the match. charFormat() therefore gives the
  // format of the match's last character. A missing needle is recorded as a failure and returns
  // the null cursor's format.
  QTextCursor cursor = doc->find(needle);
  EXPECT_FALSE(cursor.isNull()) << needle.toStdString();
  return cursor.charFormat();
}

// The light look must equal the theme's colours. After a switch to dark, the look must follow the
// new colours, and the document must be built exactly once more.
TEST_F(MarkdownViewTest, CodeColoursFollowAPaletteSwitch) {
  QQuickItem* md = load("run `scan` now\n\n```python\nreturn 1 # done\n```");
  ASSERT_NE(md, nullptr);
  const theme::Theme& theme = theme::Theme::instance();
  struct Look {
    QColor inline_background, keyword, comment, panel;
  };
  // Each call fetches the document and panels again, so the same lambda sees the state after the
  // palette switch.
  auto look = [&] {
    QTextDocument* doc = document(md);
    return Look{format_at(doc, "scan").background().color(), format_at(doc, "return").foreground().color(),
                format_at(doc, "# done").foreground().color(),
                panels(md).empty() ? QColor() : panels(md).front()->property("color").value<QColor>()};
  };
  const Look light = look();
  EXPECT_EQ(light.inline_background, theme.bg_subtle());
  EXPECT_EQ(light.keyword, theme.info());
  EXPECT_EQ(light.comment, theme.text_muted());
  EXPECT_EQ(light.panel, theme.bg_subtle());
  const int builds = helper(md)->builds();

  theme::DesktopAppearance dark;
  dark.dark = true;
  // Two event-loop turns are given for the desktop change to reach the theme and for the view to
  // rebuild.
  desktop_->change(dark);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_TRUE(theme.dark());
  const Look now = look();
  EXPECT_EQ(now.inline_background, theme.bg_subtle());
  EXPECT_EQ(now.keyword, theme.info());
  EXPECT_EQ(now.comment, theme.text_muted());
  EXPECT_EQ(now.panel, theme.bg_subtle());
  // These inequalities keep the test from passing trivially if both palettes shared these colours.
  EXPECT_NE(now.inline_background, light.inline_background);
  EXPECT_NE(now.keyword, light.keyword);
  EXPECT_EQ(helper(md)->builds(), builds + 1);
}

// Inline and block HTML, including a script tag, must appear as literal characters in the plain
// text.
TEST_F(MarkdownViewTest, RawHtmlShowsAsText) {
  QQuickItem* md = load("<b>bold</b> and <script>x()</script>\n\n<div>block</div>");
  ASSERT_NE(md, nullptr);
  const QString text = document(md)->toPlainText();
  EXPECT_TRUE(text.contains("<b>bold</b> and <script>x()</script>")) << text.toStdString();
  EXPECT_TRUE(text.contains("<div>block</div>")) << text.toStdString();
  EXPECT_TRUE(testing::non_plain_texts(view_->rootObject()).isEmpty());
}

// This matches markdown_view_html returning an empty string for an empty source: no height, no
// HTML and no panels.
TEST_F(MarkdownViewTest, AnEmptySourceIsAnEmptyItem) {
  QQuickItem* md = load("");
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(md->implicitHeight(), 0);
  EXPECT_TRUE(helper(md)->html().isEmpty());
  EXPECT_TRUE(panels(md).empty());
}

// The recorder accepts all three schemes, so any refusal comes from the view, not from the
// recorder.
TEST_F(MarkdownViewTest, LinksGoThroughTheLinkOpener) {
  QQuickItem* md = load("[site](https://example.com/x), [mail](mailto:a@example.com) and [bad](javascript:alert(1))");
  ASSERT_NE(md, nullptr);
  testing::UrlRecorder fake({"https", "mailto", "javascript"});
  // The anchors as the document holds them: the dangerous one is empty.
  const QStringList anchors = anchors_of(md);
  // The javascript link survives only as an empty anchor.
  EXPECT_EQ(anchors, (QStringList{"https://example.com/x", "mailto:a@example.com", ""}));
  // Activating all three stored anchors, including the empty one, opens only the https and mailto
  // targets.
  for (const QString& anchor : anchors) QMetaObject::invokeMethod(text_edit(md), "linkActivated", Q_ARG(QString, anchor));
  // The raw javascript URL is also sent straight to the signal, so the view refuses it even when
  // it arrives as a link.
  QMetaObject::invokeMethod(text_edit(md), "linkActivated", Q_ARG(QString, "javascript:alert(1)"));
  EXPECT_EQ(fake.opened, (QList<QUrl>{QUrl("https://example.com/x"), QUrl("mailto:a@example.com")}));
}

TEST_F(MarkdownViewTest, AnOwnLinkHandlerAndLineHeight) {
  write_file(dir_ / "Own.qml",
             "import QtQuick\nimport Lumivore\nItem {\n  property var clicked: []\n"
             "  MarkdownView { objectName: \"md\"; width: 400; lineHeight: 1.65; handlesLinks: true\n"
             "    source: \"see [[1]](cite:1)\\n\\n- item\"\n"
             "    onLinkClicked: link => parent.clicked = parent.clicked.concat([link]) }\n}\n");
  auto view = testing::load_view(url("Own.qml"), {}, QSize(420, 300));
  ASSERT_TRUE(view.has_value()) << view.error().to_string();
  view_ = std::move(*view);
  QCoreApplication::processEvents();
  QQuickItem* md = testing::find_item(view_->rootObject(), "md");
  ASSERT_NE(md, nullptr);
  int blocks = 0;
  for (QTextBlock b = document(md)->begin(); b.isValid(); b = b.next()) {
    ++blocks;
    EXPECT_EQ(b.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight) << b.text().toStdString();
    EXPECT_EQ(b.blockFormat().lineHeight(), 165) << b.text().toStdString();
  }
  // The paragraph and the single list item make exactly two blocks.
  EXPECT_EQ(blocks, 2);
  // The citation keeps its target, though no opener would open it.
  const QStringList anchors = anchors_of(md);
  EXPECT_EQ(anchors, QStringList{"cite:1"});
  testing::UrlRecorder fake({"cite", "https"});
  QMetaObject::invokeMethod(text_edit(md), "linkActivated", Q_ARG(QString, "cite:1"));
  // The recorder would accept "cite", so its empty list shows that the opener was never called.
  EXPECT_TRUE(fake.opened.isEmpty());
  EXPECT_EQ(view_->rootObject()->property("clicked").toStringList(), QStringList{"cite:1"});
}

// Watches a file for being opened or read.
class OpenWatch {
 public:
  // The inotify instance is non-blocking and reports opens and reads of the one watched file.
  explicit OpenWatch(const std::filesystem::path& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() { close(fd_); }
  // On a non-blocking descriptor, read() returns -1 when no event is queued, so a positive count
  // means at least one event. Each call drains up to 4096 bytes, so events already read are not
  // seen again.
  bool touched() const {
    char buffer[4096];
    return read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_;
};

// A local TCP server stands in for a web host, and a real PNG sits in the temporary directory. No
// connection, file access or log message may follow from any image form: absolute path, relative
// path, file URL, web URL or raw img tag.
TEST_F(MarkdownViewTest, AnImageLoadsNothing) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const QString web = QStringLiteral("http://127.0.0.1:%1/a.png").arg(server.serverPort());
  const auto png = dir_ / "picture.png";
  // A valid image is written so that a loader that follows the path really opens the file.
  ASSERT_TRUE(assets::agent_logo(0).save(QString::fromStdString(png.string()), "PNG"));
  const QString local = QString::fromStdString(png.string());
  const QString file_url = QUrl::fromLocalFile(local).toString();

  // The detectors work: a plain rich text fetches and reads both.
  {
    QTcpServer control_server;
    ASSERT_TRUE(control_server.listen(QHostAddress::LocalHost));
    const QString control_web = QStringLiteral("http://127.0.0.1:%1/a.png").arg(control_server.serverPort());
    OpenWatch watch(png);
    write_file(dir_ / "Control.qml", "import QtQuick\nTextEdit { textFormat: TextEdit.RichText; text: " +
                                         qml_string("<img src=\"" + control_web + "\"><img src=\"" + file_url + "\">")
                                             .toStdString() +
                                         " }\n");
    auto control = testing::load_view(url("Control.qml"), {}, QSize(200, 200));
    ASSERT_TRUE(control.has_value()) << control.error().to_string();
    // This connection, and the file access polled below, prove that both detectors fire for plain
    // rich text.
    EXPECT_TRUE(control_server.waitForNewConnection(5000));
    // The file is read on the loader's own time: give a loaded machine a while.
    bool touched = false;
    for (int waited = 0; waited < 5000 && !touched; waited += 20) {
      QTest::qWait(20);
      touched = watch.touched();
    }
    EXPECT_TRUE(touched);
  }

  // The control block's watch is closed by now. This fresh inotify instance starts with no queued
  // events.
  OpenWatch watch(png);
  testing::MessageGuard guard;
  QQuickItem* md = load("![web](" + web + ") ![file](" + local + ") ![relative](picture.png) ![url](" + file_url +
                        ")\n\n<img src=\"" + web + "\">");
  ASSERT_NE(md, nullptr);
  // Rendering a frame and waiting 300 ms give any load started by painting time to appear.
  testing::grab(*view_);
  QTest::qWait(300);
  EXPECT_FALSE(server.hasPendingConnections());
  // A further 100 ms wait catches a connection that arrives late.
  EXPECT_FALSE(server.waitForNewConnection(100));
  EXPECT_FALSE(watch.touched());
  // The alternative texts stand where the images were.
  const QString text = document(md)->toPlainText();
  // The four alternative texts stand in source order, separated by the spaces between the images.
  EXPECT_TRUE(text.contains("web file relative url")) << text.toStdString();
  // The guard must have collected no messages, so refusing the images logs nothing.
  EXPECT_TRUE(guard.messages().isEmpty()) << guard.messages().join("\n").toStdString();
}

}  // namespace
}  // namespace lumivore::controls
