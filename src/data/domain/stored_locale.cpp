#include "data/domain/stored_locale.h"

namespace tavrik::domain {

QString storedLocale(const std::optional<QString>& code, const QLocale& system) {
    if (code && !code->isEmpty())
        return *code;
    // QLocale resolves deprecated codes ("iw" is Hebrew), so its canonical code is compared.
    const QString systemCode = QLocale::languageToCode(system.language());
    if (systemCode == QLatin1String("ar") || systemCode == QLatin1String("en"))
        return systemCode;
    return QStringLiteral("en");
}

} // namespace tavrik::domain
