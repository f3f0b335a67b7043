#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/themed_app.h"
#include "providers.h"
#include "async.h"

#include <QDir>
#include <QWidget>

namespace tavrik::test {

// Dresses the application for screenshots looked at by eye: the bundled fonts, then a language and a
// light or dark palette; the files land in /tmp/shots, or in the folder TAVRIK_SHOTS names, named
// after the look.
class ScreenshotLook {
public:
    explicit ScreenshotLook(Providers& appServices)
        : m_appServices(appServices)
    {
        ui::setThemeFontFamily(ui::loadVerifiedFonts(ui::bundledFonts()));
        QDir().mkpath(folder());
    }

    void apply(const QString& language, bool dark)
    {
        m_language = language;
        m_suffix =
            QStringLiteral("__") + language + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
        ui::AppColors::apply(dark ? ui::Brightness::dark : ui::Brightness::light, {});
        ui::ThemedApp::applyToApplication(ui::themeOf(ui::AppColors::current()));
        m_appServices.settings.setLocale(language);
        drainEvents();
    }

    // Runs shoot in each look in turn: English and Arabic, each light and dark.
    template <class Shoot>
    void eachLook(Shoot shoot)
    {
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const bool dark : {false, true}) {
                apply(language, dark);
                shoot();
            }
        }
    }

    const QString& language() const { return m_language; }

    // Waits out the slide-ins of sheets and the first paints, then saves the widget as it shows.
    void save(QWidget* widget, const QString& name, int settleMs = 300) const
    {
        waitUntil([] { return false; }, settleMs);
        widget->grab().save(folder() + u'/' + name + m_suffix + QStringLiteral(".png"));
    }

    static QString folder()
    {
        const QString chosen = qEnvironmentVariable("TAVRIK_SHOTS");
        return chosen.isEmpty() ? QStringLiteral("/tmp/shots") : chosen;
    }

private:
    Providers& m_appServices;
    QString m_language;
    QString m_suffix;
};

} // namespace tavrik::test
