// The figure and row rules for QML: the cards' components bind to these
// invokables, so no QML file decides a colour, a text or a width share.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace lumivore::controls {

class CardRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  enum Tone { Muted, Up, Down };
  Q_ENUM(Tone)

  // The value text's number and unit parts (the unit empty when none).
  Q_INVOKABLE QString numberPart(const QString& value) const;
  Q_INVOKABLE QString unitPart(const QString& value) const;

  Q_INVOKABLE int changeTone(double current, double previous) const;
  // The metric block's change text: arrows spaced when significant.
  Q_INVOKABLE QString metricChangeText(double current, double previous) const;
  // The plain `format_change` text of the change text widget.
  Q_INVOKABLE QString changeText(double current, double previous) const;

  // The KPI tile's tooltip; `hasTooltip` false means none was given. An
  // empty result means no tooltip.
  Q_INVOKABLE QString kpiTooltip(bool hasTooltip, const QString& tooltip, const QString& sub) const;

  Q_INVOKABLE double meterFraction(double fraction) const;
  Q_INVOKABLE QString oneLine(const QString& text) const;
  Q_INVOKABLE QString thousands(double count) const;
  Q_INVOKABLE QString shareCostText(const QString& name, const QString& shareText, double cost) const;
  Q_INVOKABLE QString quotaLegendText(const QString& name, const QString& firstCaption,
                                      const QList<double>& firstValues, const QString& secondCaption,
                                      const QString& percentText) const;

  Q_INVOKABLE int pairedCount(int plans, int cells) const;
  Q_INVOKABLE bool cellShown(int column, int plans) const;
  Q_INVOKABLE bool isFixedColumn(int kind) const;
  Q_INVOKABLE QList<double> shareWidths(const QList<double>& weights, double width, double gap) const;
  Q_INVOKABLE bool roundsLeft(int k) const;
  Q_INVOKABLE bool roundsRight(int k, int last) const;
  Q_INVOKABLE bool stepBarOn(int i, int step) const;
  Q_INVOKABLE double gridMarkX(int i, double width) const;
  Q_INVOKABLE double hourLabelX(int hour, double width) const;
  Q_INVOKABLE bool hourLabelClear(int hour, double now, double width) const;
  Q_INVOKABLE double timelineBarX(double left, double bed) const;
  Q_INVOKABLE double timelineBarWidth(double left, double width, double bed) const;
  Q_INVOKABLE int dashCount(double height) const;
  Q_INVOKABLE double contextBarTotal(double snapshotTotal, const QList<double>& counts) const;
  Q_INVOKABLE QList<double> contextBarFractions(const QList<double>& counts, double total) const;
  Q_INVOKABLE QStringList firstTexts(const QStringList& texts, int n) const;
};

}  // namespace lumivore::controls
