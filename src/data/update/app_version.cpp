#include "data/update/app_version.h"

namespace tavrik::update {

// Both come from the build's one version file, so the name shown always belongs to the number compared.
QString runningVersion()
{
    return QString::fromUtf8(TAVRIK_VERSION);
}

qint64 runningBuild()
{
    bool ok = false;
    const qint64 number = QString::fromUtf8(TAVRIK_BUILD_NUMBER).toLongLong(&ok);
    return ok ? number : 0;
}

QString runningVersionText()
{
    const QString version = runningVersion();
    if (version.isEmpty())
        return {};
    return version + QStringLiteral(" (") + QString::fromUtf8(TAVRIK_BUILD_NUMBER) + QLatin1Char(')');
}

} // namespace tavrik::update
