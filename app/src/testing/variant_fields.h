// Test helper: a view model's QVariantMap members by name.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace lumivore::testing {

inline QString str(const QVariantMap& map, const char* key) { return map[key].toString(); }
inline QVariantList list(const QVariantMap& map, const char* key) { return map[key].toList(); }

}  // namespace lumivore::testing
