#pragma once

#include "data/domain/settings.h"
#include "l10n/gen/app_localizations.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QTranslator;

namespace tavrik::ui {

// The interface language of one window: the chosen language, else the device's, and the catalogue
// that screens read their texts from. Arabic also lays the whole interface out right to left.
class Localization final : public QObject {
    Q_OBJECT
public:
    explicit Localization(domain::Settings& settings,
                          std::function<QStringList()> preferredLanguages = deviceLanguages,
                          QObject* parent = nullptr);
    ~Localization() override;

    const AppLocalizations& l10n() const { return *m_catalogue; }
    QString language() const { return m_catalogue->localeName(); }
    Qt::LayoutDirection direction() const;

signals:
    // Texts and direction changed; screens set their texts again.
    void changed();

private:
    void update();
    void installToolkitTranslations();

    domain::Settings& m_settings;
    std::function<QStringList()> m_preferredLanguages;
    std::unique_ptr<AppLocalizations> m_catalogue;
    std::unique_ptr<QTranslator> m_toolkitTranslator;
};

} // namespace tavrik::ui
