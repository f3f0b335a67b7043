/*
 * Keeps the text catalogue, the toolkit's own translations and the application's layout direction
 * in step with the language setting. One update step runs at construction and at each change of
 * the setting, and announces the new language only after all three are replaced.
 */
#include "core/l10n/localization.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrik::ui {

Localization::Localization(domain::Settings& settings, std::function<QStringList()> preferredLanguages,
                           QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_preferredLanguages(std::move(preferredLanguages))
{
    connect(&settings, &domain::Settings::localeChanged, this, &Localization::update);
    update();
}

Localization::~Localization()
{
    if (m_toolkitTranslator)
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
}

Qt::LayoutDirection Localization::direction() const
{
    return language() == u"ar" ? Qt::RightToLeft : Qt::LeftToRight;
}

void Localization::update()
{
    const QString language = interfaceLanguage(m_settings.locale(), m_preferredLanguages());
    // A changed setting can still lead to the same language; then nothing is reloaded and no
    // signal is sent.
    if (m_catalogue && m_catalogue->localeName() == language)
        return;
    m_catalogue = lookupAppLocalizations(language);
    installToolkitTranslations();
    // Layout direction exists only in a GUI application, so a plain core application skips it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(direction());
    emit changed();
}

void Localization::installToolkitTranslations()
{
    // The old translator goes first, so none lingers when the new language is English or its file
    // fails to load.
    if (m_toolkitTranslator) {
        QCoreApplication::removeTranslator(m_toolkitTranslator.get());
        m_toolkitTranslator.reset();
    }
    if (language() == u"en")
        return;
    // The toolkit's own texts (standard dialog buttons and the like), where the system provides them.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + language(),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_toolkitTranslator = std::move(translator);
    }
}

} // namespace tavrik::ui
