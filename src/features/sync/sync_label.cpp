/*
 * Shows the state of the sync as a small coloured word and starts a sync on a click, whose result
 * comes back through stateChanged and refresh().
 */
#include "features/sync/sync_label.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "data/sync/sync_service.h"
#include "features/sync/sync_banner_content.h"

#include <QMouseEvent>

namespace tavrik::ui {

SyncLabel::SyncLabel(sync::SyncService& service, Localization& localization, QWidget* parent)
    : QLabel(parent)
    , m_service(service)
    , m_localization(localization)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    connect(&service, &sync::SyncService::stateChanged, this, &SyncLabel::refresh);
    connect(&localization, &Localization::changed, this, &SyncLabel::refresh);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &SyncLabel::refresh);
    refresh();
}

// The queued count is read together with the state, so both belong to the same moment. The colour
// is written into the style sheet as a fixed value, which is why a theme change has to run this
// again.
void SyncLabel::refresh()
{
    const auto content =
        syncLabelContent(m_service.state(), m_service.queuedRecordings(), m_localization.l10n(),
                         AppColors::neutral400(), AppColors::neutral500());
    setText(content.text);
    setStyleSheet(QStringLiteral("color: %1; font-size: 11px; padding: 4px 8px;").arg(content.color.name()));
}

void SyncLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Acts on release, so a press can be called off by dragging off the label before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_service.sync();
}

} // namespace tavrik::ui
