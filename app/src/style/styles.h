// The shared style values of every view, once: the number styles, heading
// sizes, segmented-control options, highlight ranges and key contexts.
#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

namespace lumivore::style {

Q_NAMESPACE
QML_NAMED_ELEMENT(KeyContext)

// Where keyboard actions are dispatched; a closed set the dispatcher reads.
enum class KeyContext { Workbench, Sidebar, List, AiSetup };
Q_ENUM_NS(KeyContext)

struct NumberStyle {
  int size;
  int line_height;
  int weight;
};

// The micro style's figures, as on the day timeline's hour axis.
inline constexpr NumberStyle kNum11Medium{11, 14, 500};
inline constexpr NumberStyle kNum12{12, 17, 400};
inline constexpr NumberStyle kNum12Medium{12, 17, 500};
inline constexpr NumberStyle kNum14Medium{14, 20, 500};
inline constexpr NumberStyle kNum20Medium{20, 26, 500};
inline constexpr NumberStyle kNum32Semibold{32, 38, 600};

QFont number_style_font(const NumberStyle& style);

// Markdown headings: levels 1 to 3 are 15 px, every other level 14 px.
int heading_size(int level);

// One option of a segmented control: its value, no icon, its label.
struct SegmentedOption {
  int value = 0;
  QString label;
  friend bool operator==(const SegmentedOption&, const SegmentedOption&) = default;
};

// The (value, label) pairs as options, in order.
std::vector<SegmentedOption> segmented_options(const std::vector<std::pair<int, QString>>& pairs);

// Every hit range (start, length in the text's UTF-16 units), in order, with
// its own copy of the one highlight format.
QList<QTextLayout::FormatRange> highlight_ranges(const std::vector<std::pair<int, int>>& hits,
                                                 const QTextCharFormat& format);

// The number styles and heading sizes for QML.
class Styles : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QFont num11Medium READ num11_medium CONSTANT)
  Q_PROPERTY(QFont num12 READ num12 CONSTANT)
  Q_PROPERTY(QFont num12Medium READ num12_medium CONSTANT)
  Q_PROPERTY(QFont num14Medium READ num14_medium CONSTANT)
  Q_PROPERTY(QFont num20Medium READ num20_medium CONSTANT)
  Q_PROPERTY(QFont num32Semibold READ num32_semibold CONSTANT)
  Q_PROPERTY(int num11MediumLineHeight READ num11_medium_line_height CONSTANT)
  Q_PROPERTY(int num12LineHeight READ num12_line_height CONSTANT)
  Q_PROPERTY(int num14MediumLineHeight READ num14_medium_line_height CONSTANT)
  Q_PROPERTY(int num20MediumLineHeight READ num20_medium_line_height CONSTANT)
  Q_PROPERTY(int num32SemiboldLineHeight READ num32_semibold_line_height CONSTANT)
  // The system's fixed-width face: model names, efforts, paths.
  Q_PROPERTY(QString monoFamily READ mono_family CONSTANT)

 public:
  using QObject::QObject;

  QFont num11_medium() const { return number_style_font(kNum11Medium); }
  QFont num12() const { return number_style_font(kNum12); }
  QFont num12_medium() const { return number_style_font(kNum12Medium); }
  QFont num14_medium() const { return number_style_font(kNum14Medium); }
  QFont num20_medium() const { return number_style_font(kNum20Medium); }
  QFont num32_semibold() const { return number_style_font(kNum32Semibold); }
  int num11_medium_line_height() const { return kNum11Medium.line_height; }
  int num12_line_height() const { return kNum12.line_height; }
  int num14_medium_line_height() const { return kNum14Medium.line_height; }
  int num20_medium_line_height() const { return kNum20Medium.line_height; }
  int num32_semibold_line_height() const { return kNum32Semibold.line_height; }
  QString mono_family() const;

  Q_INVOKABLE int headingSize(int level) const { return heading_size(level); }
};

}  // namespace lumivore::style
