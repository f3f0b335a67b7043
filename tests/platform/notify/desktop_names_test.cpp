#include "build_settings.h"
#include "platform/autostart/xdg_autostart.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik::notify {
namespace {

QString entryValue(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    }
    return {};
}

// The desktop ties the menu entry, the notifications (their desktop-entry hint) and the entry that
// starts the application at login together only when all three carry the same id.
TEST(DesktopNames, MenuEntryNotificationsAndAutostartNameOneApplication)
{
    const QString id = QString::fromUtf8(build::notifyAppId);
    const QString entry = QStringLiteral(TAVRIK_DESKTOP_ENTRY);
    EXPECT_EQ(QFileInfo(entry).fileName(), id + QStringLiteral(".desktop"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), id);

    QTemporaryDir dir;
    autostart::XdgAutostart autostart(dir.path());
    autostart.setup(entryValue(entry, QStringLiteral("Name")), QStringLiteral("/usr/bin/tavrik"),
                    {QStringLiteral("--autostart")});
    EXPECT_EQ(QFileInfo(autostart.entryPath()).fileName(), QFileInfo(entry).fileName());
}

} // namespace
} // namespace tavrik::notify
