#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace tavrik::domain {

// The interface language for code without a screen: a chosen (non-empty) code as it is; otherwise the
// system's language when that is Arabic or English, else English.
QString storedLocale(const std::optional<QString>& code, const QLocale& system = QLocale::system());

} // namespace tavrik::domain
