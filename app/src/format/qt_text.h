// Texts are built as UTF-8 and handed to QML as QString.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace lumivore {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace lumivore
