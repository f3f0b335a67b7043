#include "features/sync/sync_banner.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"
#include "data/sync/sync_service.h"
#include "features/sync/sync_banner_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tavrik::ui {

SyncBanner::SyncBanner(sync::SyncService& service, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_localization(localization)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_button(new QPushButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 8, 6);
    layout->setSpacing(8);
    m_icon->setFixedSize(16, 16);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("textButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QPushButton::clicked, this, &SyncBanner::act);
    connect(&service, &sync::SyncService::stateChanged, this, &SyncBanner::refresh);
    connect(&service, &sync::SyncService::conflictsChanged, this, &SyncBanner::refresh);
    connect(&localization, &Localization::changed, this, &SyncBanner::refresh);
    refresh();
}

QString SyncBanner::text() const
{
    return isHidden() ? QString() : m_text->text();
}

QString SyncBanner::buttonText() const
{
    return isHidden() ? QString() : m_button->text();
}

void SyncBanner::refresh()
{
    const auto content = syncBannerContent(m_service.state(), m_service.conflicts(), m_service.lastError(),
                                           m_localization.l10n(), AppColors::neutral500());
    setVisible(content.has_value());
    if (!content)
        return;
    m_dismiss = content->action == SyncBannerContent::Action::dismissConflicts;
    m_icon->setPixmap(tintedIcon(content->iconPath, content->color, 16, devicePixelRatioF()));
    m_text->setText(content->text);
    m_text->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_button->setText(content->buttonText);
    m_background = content->color;
    m_background.setAlphaF(AppColors::isDark() ? 0.25 : 0.12);
    update();
}

void SyncBanner::act()
{
    if (m_dismiss)
        m_service.dismissConflicts();
    else
        m_service.sync();
}

void SyncBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

} // namespace tavrik::ui
