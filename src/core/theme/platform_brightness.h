#pragma once

#include "core/theme/app_palette.h"

#include <QDBusVariant>
#include <QObject>

namespace tavrik::ui {

// The desktop's light or dark preference, followed while the theme mode is "system".
class PlatformBrightness : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual Brightness brightness() const = 0;

signals:
    void changed();
};

// The freedesktop settings portal ("org.freedesktop.appearance" "color-scheme"). Light until the
// portal answers, and for good on a desktop without one.
class PortalBrightness final : public PlatformBrightness {
    Q_OBJECT
public:
    explicit PortalBrightness(QObject* parent = nullptr);
    Brightness brightness() const override { return m_brightness; }

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setFromScheme(uint scheme);

    Brightness m_brightness = Brightness::light;
};

} // namespace tavrik::ui
