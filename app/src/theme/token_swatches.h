// The token sheet's swatches: one row per colour of a group of the current
// palette (name and colour), reset whenever the palette changes.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace lumivore::theme {

class TokenSwatches : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Group group READ group WRITE set_group NOTIFY groupChanged)

 public:
  enum class Group { Colors, Agents, ContextParts, TokenParts };
  Q_ENUM(Group)
  enum Role { NameRole = Qt::UserRole + 1, ColorRole };

  explicit TokenSwatches(QObject* parent = nullptr);

  Group group() const { return group_; }
  void set_group(Group group);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void groupChanged();

 private:
  struct Swatch {
    QString name;
    QColor color;
  };
  void rebuild();

  Group group_ = Group::Colors;
  std::vector<Swatch> swatches_;
};

}  // namespace lumivore::theme
