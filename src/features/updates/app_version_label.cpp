/*
 * A label that writes its version text again whenever the localization reports a change.
 */
#include "features/updates/app_version_label.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/update/app_version.h"

namespace tavrik::ui {

// A null version, the default, asks for the running program's own. An empty string that is not
// null is kept as it is and hides the label, which is why isNull is tested and not isEmpty.
AppVersionLabel::AppVersionLabel(Localization& localization, QString version, QWidget* parent)
    : QLabel(parent)
    , m_localization(localization)
    , m_version(version.isNull() ? update::runningVersionText() : std::move(version))
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    connect(&localization, &Localization::changed, this, &AppVersionLabel::refresh);
    refresh();
}

void AppVersionLabel::refresh()
{
    setVisible(!m_version.isEmpty());
    setText(m_localization.l10n().appVersion(m_version));
    setThemedStyleSheet(this, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 11px;").arg(colors.neutral500.name());
    });
}

} // namespace tavrik::ui
