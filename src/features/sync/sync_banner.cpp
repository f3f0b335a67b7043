/*
 * Shows one sync condition at a time as a tinted strip with an icon, a text and one button.
 * Service, language and theme signals all lead to refresh(), which gathers the facts anew, lets
 * syncBannerContent() choose the case and stores the action that act() runs on a click. A retry
 * lays a progress display over this, held by m_retrying until both the run and a minimum time are
 * over. Colour changes pass through setBackground(), and paintEvent() fills the strip with
 * whatever colour the fade has reached.
 */
#include "features/sync/sync_banner.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "core/theme/tinted_icon.h"
#include "data/sync/sync_service.h"
#include "features/shared/progress_circle.h"
#include "features/sync/sync_banner_content.h"
#include "platform/timers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace tavrik::ui {

namespace {

constexpr int syncBannerIconSize = 16;

} // namespace

SyncBanner::SyncBanner(sync::SyncService& service, Localization& localization, QWidget* parent,
                       TimerFactory* timers)
    : QWidget(parent)
    , m_service(service)
    , m_localization(localization)
    , m_icon(new QLabel(this))
    , m_progress(new ProgressCircle(syncBannerIconSize, this))
    , m_text(new QLabel(this))
    , m_button(new QPushButton(this))
    , m_fade(new QVariantAnimation(this))
    , m_retryTimer((timers ? *timers : QtTimerFactory::instance()).create())
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    // Needs the layout installed above, because it sets the margins through layout().
    mirrorMargins();
    m_icon->setFixedSize(syncBannerIconSize, syncBannerIconSize);
    m_progress->hide();
    // Conflict messages and server explanations can end up in this text, so any markup in them is
    // shown literally.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("textButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    m_fade->setDuration(static_cast<int>(fadeDuration.count()));
    m_fade->setEasingCurve(QEasingCurve::Linear);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_background = value.value<QColor>();
        update();
    });
    connect(m_button, &QPushButton::clicked, this, &SyncBanner::act);
    connect(&service, &sync::SyncService::stateChanged, this, &SyncBanner::refresh);
    connect(&service, &sync::SyncService::conflictsChanged, this, &SyncBanner::refresh);
    connect(&service, &sync::SyncService::setAsideRowsChanged, this, &SyncBanner::refresh);
    connect(&service, &sync::SyncService::signInKeptChanged, this, &SyncBanner::refresh);
    connect(&localization, &Localization::changed, this, &SyncBanner::refresh);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &SyncBanner::refresh);
    refresh();
}

// Defined here because the header only forward-declares Timer, and the unique_ptr needs the
// complete type to delete it.
SyncBanner::~SyncBanner() = default;

QString SyncBanner::text() const
{
    // isHidden() reads the banner's own flag, so the text is still reported while a parent window
    // is not on screen.
    return isHidden() ? QString() : m_text->text();
}

QString SyncBanner::buttonText() const
{
    return isHidden() ? QString() : m_button->text();
}

void SyncBanner::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const SyncFacts facts{.state = m_service.state(),
                          .conflicts = m_service.conflicts(),
                          .setAsideRows = m_service.setAsideRows(),
                          .lastError = m_service.lastError(),
                          .failure = m_service.lastFailure(),
                          .queuedRecordings = m_service.queuedRecordings(),
                          .signInKept = m_service.isSignInKept()};
    auto content = syncBannerContent(facts, l10n, AppColors::neutral500());
    // A notice is a case whose button does something other than sync again. It displaces the
    // progress display even in the middle of a retry, so that it can be dismissed at once.
    const bool notice = content && content->action != SyncBannerContent::Action::retry;
    const bool showRetry = m_retrying && !notice;
    // Read before setVisible() changes it: a strip that was hidden takes its colour at once, and
    // one already on screen fades.
    const bool wasHidden = isHidden();
    // A running sync yields no content of its own, so showRetry is what keeps the strip in place
    // during a retry.
    setVisible(content.has_value() || showRetry);
    if (!content && !showRetry)
        return;
    if (showRetry) {
        m_action = SyncBannerContent::Action::retry;
        m_icon->hide();
        m_progress->show();
        m_text->setText(l10n.syncLabelSyncing());
        m_button->setText(l10n.retry());
        m_button->setEnabled(false);
        setBackground(AppColors::neutral500(), !wasHidden);
        return;
    }
    m_action = content->action;
    m_progress->hide();
    m_icon->show();
    m_icon->setPixmap(tintedIcon(content->iconPath, content->color, syncBannerIconSize, devicePixelRatioF()));
    m_text->setText(content->text);
    m_text->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_button->setText(content->buttonText);
    // Undoes the disabling done while a retry was shown.
    m_button->setEnabled(true);
    setBackground(content->color, !wasHidden);
}

void SyncBanner::setBackground(const QColor& color, bool fade)
{
    QColor target = color;
    target.setAlphaF(AppColors::isDark() ? 0.25 : 0.12);
    // Compares with the target and not with the colour on screen, so repeated refreshes during a
    // fade do not restart it.
    if (target == m_target)
        return;
    m_target = target;
    m_fade->stop();
    if (!fade || !m_background.isValid()) {
        m_background = target;
        update();
        return;
    }
    // Starts from the colour now on screen, so a fade that interrupts another continues without a
    // jump.
    m_fade->setStartValue(m_background);
    m_fade->setEndValue(target);
    m_fade->start();
}

void SyncBanner::act()
{
    switch (m_action) {
    case SyncBannerContent::Action::dismissConflicts:
        m_service.dismissConflicts();
        break;
    case SyncBannerContent::Action::dismissSetAside:
        m_service.dismissSetAsideRows();
        break;
    case SyncBannerContent::Action::keepSignIn:
        // The continuation is tied to this widget and is dropped if the banner is destroyed first.
        m_service.keepSignIn().then(this, [this] { refresh(); });
        break;
    case SyncBannerContent::Action::retry:
        retry();
        break;
    }
}

void SyncBanner::retry()
{
    if (m_retrying)
        return;
    // The flags are set before refresh() and sync(), because state changes during the run call
    // refresh(), which must already find the retry under way.
    m_retrying = true;
    m_retryRunning = true;
    m_retryShownLongEnough = false;
    m_retryTimer->start(retryShownAtLeast, [this] {
        m_retryShownLongEnough = true;
        endRetry();
    });
    refresh();
    m_service.sync().then(this, [this] {
        m_retryRunning = false;
        endRetry();
    });
}

// Reached twice in a retry, from the timer and from the finished run; the later call ends it. A
// run of 300 ms waits for the timer at 800 ms, while a run of 3 s ends the display itself.
void SyncBanner::endRetry()
{
    if (m_retryRunning || !m_retryShownLongEnough)
        return;
    m_retrying = false;
    refresh();
}

void SyncBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        mirrorMargins();
}

void SyncBanner::mirrorMargins()
{
    // Layouts keep their left and right margins as given; the icon's side is the start side.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Left to right gives 12 beside the icon and 8 beside the button; right to left swaps the two.
    layout()->setContentsMargins(rightToLeft ? 8 : 12, 6, rightToLeft ? 12 : 8, 6);
}

void SyncBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour is translucent, so what lies behind the strip shows through.
    painter.fillRect(rect(), m_background);
}

} // namespace tavrik::ui
