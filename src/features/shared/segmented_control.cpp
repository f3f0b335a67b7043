/*
 * Lays out checkable tool buttons in a row where checking one unchecks the rest. The button group
 * enforces that through its default exclusive mode, and one style sheet on the container colours
 * every segment by its hover and checked state. addSegment hands the button back without text, so
 * the caller labels and connects it.
 */
#include "features/shared/segmented_control.h"

#include "core/theme/themed_look.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace tavrik::ui {

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the track would not show.
    setAttribute(Qt::WA_StyledBackground);
    m_row->setContentsMargins(3, 3, 3, 3);
    m_row->setSpacing(2);
    setThemedStyleSheet(this, [](const AppPalette& colors) {
        return QStringLiteral("QWidget#segmentedControl { background: %1; border-radius: 10px; }"
                              " QWidget#segmentedControl QToolButton { background: transparent; border: none;"
                              " border-radius: 8px; padding: 6px 12px; font-weight: 600; color: %2; }"
                              " QWidget#segmentedControl QToolButton:hover:!checked { color: %3; }"
                              " QWidget#segmentedControl QToolButton:checked { background: %4; color: %5; }")
            .arg(colors.fill.name(), colors.neutral500.name(), colors.text.name(), colors.accent100.name(),
                 colors.accent700.name());
    });
}

QToolButton* SegmentedControl::addSegment(const QString& objectName)
{
    auto* segment = new QToolButton(this);
    segment->setObjectName(objectName);
    segment->setCheckable(true);
    segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segment->setCursor(Qt::PointingHandCursor);
    // This is read before the button joins the group, so the group is empty only for the first
    // segment.
    segment->setChecked(m_group->buttons().isEmpty());
    m_group->addButton(segment);
    m_row->addWidget(segment);
    return segment;
}

} // namespace tavrik::ui
