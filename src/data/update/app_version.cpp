#include "data/update/app_version.h"

#include "build_settings.h"

namespace tavrik::update {

QString runningVersion()
{
    return QString::fromUtf8(build::version);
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
