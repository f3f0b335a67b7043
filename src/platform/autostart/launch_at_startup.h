#pragma once

#include <QString>
#include <QStringList>

namespace tavrik::autostart {

// Starting the application when the user logs in. Every operation throws when the registration cannot
// be read or changed; setup comes first.
class LaunchAtStartup {
public:
    virtual ~LaunchAtStartup() = default;

    virtual void setup(const QString& appName, const QString& executablePath,
                       const QStringList& arguments) = 0;
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual bool isEnabled() = 0;
};

} // namespace tavrik::autostart
