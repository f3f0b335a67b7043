/*
 * Shows the row above a group of meetings as a checkable button made up of child widgets, with a
 * chevron that turns as the group opens. A click runs the toggle callback and leaves the checked
 * state alone; that state changes when setGroup is called with the new open value. From there
 * turnChevron picks between a jump and an animation, and both end in showAngle, which draws the
 * icon and records the angle from which the next turn starts.
 */
#include "features/meetings/meeting_group_header.h"

#include "core/theme/app_colors.h"
#include "features/lists/list_page_parts.h"
#include "features/meetings/meeting_icons.h"
#include "features/meetings/meeting_style.h"
#include "features/shared/motion_environment.h"
#include "features/shared/reduced_motion.h"
#include "features/shared/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTransform>
#include <QVariantAnimation>

namespace tavrik::ui {

namespace {

constexpr int turnMs = 180;

} // namespace

MeetingGroupHeader::MeetingGroupHeader(std::function<void()> toggle, QWidget* parent)
    : QAbstractButton(parent)
    , m_dot(new ListColorDot(10, this))
    , m_label(new QLabel(this))
    , m_count(new QLabel(this))
    , m_expand(new QToolButton(this))
    , m_turn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("meetingGroupHeader"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    auto* folderOff = new QLabel(this);
    folderOff->setPixmap(
        shapePixmap(meeting_icons::folderOff, AppColors::neutral500(), 16, devicePixelRatioF()));
    folderOff->setFixedSize(16, 16);
    m_folderOff = folderOff;
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumWidth(0);
    // The Ignored policy lets the row get narrower than the name, so a long project name does not
    // set the row's minimum width.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextStyle(m_label, 13.5, QFont::Bold);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setObjectName(QStringLiteral("meetingGroupCount"));
    setTextStyle(m_count, 11, QFont::DemiBold);
    m_count->setStyleSheet(QStringLiteral("QLabel#meetingGroupCount { background: %1; color: %2;"
                                          " border-radius: 8px; padding: 1px 7px; }")
                               .arg(AppColors::current().fill.name(), AppColors::neutral700().name()));
    m_expand->setAutoRaise(true);
    m_expand->setIconSize({18, 18});

    auto* rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(4, 6, 4, 6);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(m_folderOff);
    rowLayout->addWidget(m_dot);
    rowLayout->addWidget(m_label, 1);
    rowLayout->addWidget(m_count);
    rowLayout->addWidget(m_expand);

    m_turn->setDuration(turnMs);
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showAngle(value.toReal()); });
    // Draws the chevron at the closed angle, so that the button has an icon before the first
    // setGroup.
    showAngle(0);
    // The inner button takes the mouse presses made on it, so the row's own clicked signal stays
    // silent for them. Both need a connection, and one press still toggles once.
    connect(m_expand, &QToolButton::clicked, this, [toggle] { toggle(); });
    connect(this, &QAbstractButton::clicked, this, [toggle] { toggle(); });
}

void MeetingGroupHeader::setGroup(bool withoutProject, const std::optional<db::Project>& project,
                                  const QString& label, const QString& count, bool open,
                                  const QString& expandTip)
{
    m_folderOff->setVisible(withoutProject);
    m_dot->setVisible(!withoutProject);
    // A group whose project is not found keeps a dot, in the neutral colour.
    if (!withoutProject)
        m_dot->setColor(project ? AppColors::fromHex(project->color) : AppColors::neutral500());
    m_label->setText(label);
    setTextColor(m_label, withoutProject ? AppColors::neutral500() : AppColors::current().text);
    m_count->setText(count);
    m_expand->setToolTip(expandTip);
    m_expand->setAccessibleName(expandTip);
    setAccessibleName(label);
    // Must run before setChecked below, because isChecked still holds the previous state here. The
    // first call gets through even for a closed group, and as m_known is still false the chevron
    // is set without animation.
    if (!m_known || open != isChecked())
        turnChevron(open);
    m_known = true;
    // The open state, not a click, decides whether the button reads as checked.
    setChecked(open);
}

QString MeetingGroupHeader::label() const
{
    return m_label->text();
}

void MeetingGroupHeader::turnChevron(bool open)
{
    const qreal target = open ? 180 : 0;
    // A turn still running is stopped first, or it would go on calling showAngle after the jump
    // below.
    m_turn->stop();
    if (!m_known || motionReduced()) {
        showAngle(target);
        return;
    }
    // Starts from the angle on screen, not from the opposite end: a group reopened while its
    // chevron is at 60 turns from 60 to 180 without a jump.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(target);
    m_turn->start();
}

void MeetingGroupHeader::showAngle(qreal angle)
{
    m_angle = angle;
    QTransform turn;
    turn.rotate(angle);
    const QPixmap chevron =
        shapePixmap(meeting_icons::expand, AppColors::neutral700(), 18, devicePixelRatioF());
    QPixmap turned = chevron.transformed(turn, Qt::SmoothTransformation);
    // With the source's pixel ratio the turned pixmap keeps its logical scale on high-density
    // screens.
    turned.setDevicePixelRatio(chevron.devicePixelRatio());
    m_expand->setIcon(QIcon(turned));
}

void MeetingGroupHeader::paintEvent(QPaintEvent*)
{
    // The row is its children; the keyboard's focus is shown by the theme's one frame.
}

} // namespace tavrik::ui
