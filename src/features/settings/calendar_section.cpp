/*
 * Shows the calendar connection as a main tile, a sync switch and a row of buttons. Clicks go
 * straight to CalendarController, and its changed() signal leads to refresh(), which derives
 * texts, visibility and enabled states anew from the controller. The switch and the buttons appear
 * only while a calendar is connected; during an action the controls are disabled and a progress
 * circle is shown. The first showing of the section starts the first read of the status.
 */
#include "features/settings/calendar_section.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/settings/settings_rows.h"
#include "features/shared/progress_circle.h"
#include "features/shared/toast.h"
#include "l10n/formatting_locale.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The button gets no text here, because refresh() sets it in the current language.
QPushButton* makeTextButton(Icon icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("textButton"));
    button->setIcon(makeIcon(icon, AppColors::current().accent, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The services are moved into the controller, so the parameter must not be used in the body. The
// child widgets belong to the section and are deleted with it.
CalendarSection::CalendarSection(CalendarController::Services services, Localization& localization,
                                 QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
    , m_controller(new CalendarController(std::move(services), this))
    , m_main(new SettingsTile(this))
    , m_switch(new SwitchTile(this))
    , m_buttons(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* trailing = new QWidget(m_main);
    // The circle and the chevron lie on top of the tile. Letting the mouse through makes a click
    // on them count as a click on the tile.
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    // The tile is given a single trailing widget, so both indicators share a container. refresh()
    // shows at most one of them: the circle needs a busy controller, the chevron an idle one.
    m_progress = new ProgressCircle(16, trailing);
    m_chevron = new TrailingIcon(Icon::chevron, trailing);
    trailingLayout->addWidget(m_progress);
    trailingLayout->addWidget(m_chevron);
    m_main->setTrailing(trailing);
    layout->addWidget(m_main);
    layout->addWidget(m_switch);

    auto* buttonsLayout = new QHBoxLayout(m_buttons);
    buttonsLayout->setContentsMargins(52, 0, 16, 8);
    buttonsLayout->setSpacing(4);
    m_syncNow = makeTextButton(Icon::sync, m_buttons);
    m_disconnect = makeTextButton(Icon::linkOff, m_buttons);
    m_reconnect = makeTextButton(Icon::calendar, m_buttons);
    buttonsLayout->addWidget(m_syncNow);
    buttonsLayout->addWidget(m_disconnect);
    buttonsLayout->addWidget(m_reconnect);
    buttonsLayout->addStretch(1);
    layout->addWidget(m_buttons);

    // activate() decides what a click means: read an unknown status again, connect, or do nothing
    // when a calendar is connected.
    connect(m_main, &QAbstractButton::clicked, m_controller, &CalendarController::activate);
    connect(m_switch, &SwitchTile::toggled, m_controller, &CalendarController::setSyncEnabled);
    connect(m_syncNow, &QPushButton::clicked, m_controller, &CalendarController::syncNow);
    connect(m_disconnect, &QPushButton::clicked, m_controller, &CalendarController::disconnectCalendar);
    connect(m_reconnect, &QPushButton::clicked, m_controller, &CalendarController::connectCalendar);
    connect(m_controller, &CalendarController::changed, this, &CalendarSection::refresh);
    // The counts are already texts, so they go into the message unchanged. A failed sync does not
    // come this way; its error appears in the subtitle.
    connect(m_controller, &CalendarController::synced, this,
            [this](const QString& pushed, const QString& pulled) {
                Toast::show(this, m_localization.l10n().calendarSyncResult(pushed, pulled));
            });
    connect(&localization, &Localization::changed, this, &CalendarSection::refresh);
    refresh();
}

void CalendarSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later showings reuse the status already held; without the flag, each return to the page
    // would send another request.
    if (!m_requested) {
        m_requested = true;
        m_controller->load();
    }
}

void CalendarSection::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const CalendarController& calendar = *m_controller;
    const bool connected = calendar.isConnected();
    const bool busy = calendar.isBusy();
    m_main->setIcon(Icon::calendar, connected ? AppColors::accent700() : QColor());
    m_main->setTitle(calendar.title(l10n));
    m_main->setSubtitle(calendar.subtitle(l10n, formattingLocale(m_localization.language())),
                        calendar.subtitleIsError() ? errorRed : QColor());
    m_main->setEnabled(!busy);
    // A connected tile stays enabled although a click does nothing, and the arrow cursor is what
    // tells the user so.
    m_main->setCursor(!busy && !connected ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_progress->setVisible(busy);
    // The chevron promises the step to connecting, so it is left out while the status is unknown,
    // when a click only reads it again.
    m_chevron->setVisible(!busy && !connected && !calendar.isUnknown());

    m_switch->setVisible(connected);
    m_switch->setTitle(l10n.calendarSyncSwitch());
    m_switch->setSubtitle(l10n.calendarSyncSwitchSubtitle());
    // The switch follows the status last read, not the click. run() emits changed() before the
    // request starts, so the old value returns at first, and the new one shows once the status has
    // been read again.
    m_switch->setValue(calendar.isEnabled());
    m_switch->setEnabled(!busy);

    m_buttons->setVisible(connected);
    m_syncNow->setText(l10n.syncNow());
    m_disconnect->setText(l10n.calendarDisconnect());
    m_reconnect->setText(l10n.calendarReconnect());
    // Offered only when the server reports an error of its own. As a child of m_buttons it also
    // needs a connected calendar to be seen.
    m_reconnect->setVisible(!calendar.lastError().isEmpty());
    // run() ignores a second action while one is under way; disabling the buttons makes that
    // visible.
    for (QPushButton* button : {m_syncNow, m_disconnect, m_reconnect})
        button->setEnabled(!busy);
}

} // namespace tavrik::ui
