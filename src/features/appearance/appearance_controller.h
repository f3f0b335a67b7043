#pragma once

#include "core/theme/app_palette.h"
#include "data/domain/settings_values.h"

#include <QFuture>
#include <QObject>

#include <functional>

namespace tavrik::ui {

// The choice on the appearance picker: a theme mode and an accent, taken once from the settings when
// the page opens; nothing is stored before "Continue".
class AppearanceController final : public QObject {
    Q_OBJECT
public:
    // Stores both values locally and on the server profile; completes after the server answered or failed.
    using Save = std::function<QFuture<void>(domain::ThemeMode mode, const QString& palette)>;

    AppearanceController(domain::ThemeMode mode, QString palette, std::function<Brightness()> platform,
                         Save save, QObject* parent = nullptr);

    domain::ThemeMode mode() const { return m_mode; }
    QString palette() const { return m_palette; }
    bool following() const { return m_mode == domain::ThemeMode::system; }
    Brightness shownBrightness() const;
    bool isSelected(Brightness half) const;
    // "Current" marks the half that matches the platform while following it.
    bool hasCurrentBadge(Brightness half) const;
    bool saving() const { return m_saving; }

    void tapHalf(Brightness half);
    // Turning following off keeps the look on screen.
    void setFollowing(bool follow);
    void choosePalette(const QString& name);
    // Completes when the choice is stored; the page then closes.
    QFuture<void> continueWithChoice();

signals:
    void changed();

private:
    domain::ThemeMode m_mode;
    QString m_palette;
    std::function<Brightness()> m_platform;
    Save m_save;
    bool m_saving = false;
};

} // namespace tavrik::ui
