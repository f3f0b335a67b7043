#pragma once

#include "platform/autostart/launch_at_startup.h"

namespace tavrik::autostart {

// An entry "<app>.desktop" in the XDG autostart folder. It counts as enabled while the file holds our
// command line and is not hidden, so a stale entry of a moved installation reads as off.
class XdgAutostart final : public LaunchAtStartup {
public:
    // The folder is $XDG_CONFIG_HOME/autostart, or ~/.config/autostart, when none is given.
    explicit XdgAutostart(QString autostartDir = {});

    void setup(const QString& appName, const QString& executablePath, const QStringList& arguments) override;
    void enable() override;
    void disable() override;
    bool isEnabled() override;

    QString entryPath() const;

    // The Exec value (quoted, then escaped as a desktop-entry string) that runs exactly these arguments.
    static QString execLine(const QString& executablePath, const QStringList& arguments);

private:
    void requireSetup() const;

    QString m_dir;
    QString m_appName;
    QString m_execLine;
};

} // namespace tavrik::autostart
