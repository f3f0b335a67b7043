/*
 * Builds the small widgets the review page is put together from: muted labels, figure tiles and a
 * row that acts as one large button. Headings, hints and tile captions all come from mutedLabel
 * and then get their own object name. The tappable row installs an empty horizontal layout for the
 * page to fill through row(), while it handles clicks, keys, hover and its background itself.
 */
#include "features/review/review_parts.h"

#include "core/direction/interface_alignment.h"
#include "core/theme/app_colors.h"
#include "core/theme/keyboard_focus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavrik::ui {

namespace {

// The scale multiplies the point size the label starts with, so 0.85 on a 10 point font gives 8.5.
// Plain text format shows markup characters in the text as they are.
QLabel* mutedLabel(const QString& text, double scale, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    if (bold)
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, AppColors::neutral500());
    label->setPalette(colours);
    keepAlignedToInterface(label);
    return label;
}

class StatTile final : public QWidget {
public:
    StatTile(const QString& value, const QString& label, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("statTile"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(2);
        auto* number = new QLabel(value, this);
        number->setObjectName(QStringLiteral("statValue"));
        number->setTextFormat(Qt::PlainText);
        QFont large = number->font();
        large.setBold(true);
        large.setPointSizeF(large.pointSizeF() * 1.6);
        number->setFont(large);
        keepAlignedToInterface(number);
        column->addWidget(number);
        auto* caption = mutedLabel(label, 0.85, false, this);
        caption->setObjectName(QStringLiteral("statLabel"));
        column->addWidget(caption);
    }

protected:
    // A plain QWidget subclass draws no background of its own, so the tile fills one here; the two
    // labels are children and are painted over it afterwards.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, AppColors::surface());
    }
};

} // namespace

QLabel* reviewSection(const QString& text, QWidget* parent)
{
    QLabel* label = mutedLabel(text, 0.85, true, parent);
    label->setObjectName(QStringLiteral("reviewSection"));
    label->setContentsMargins(4, 14, 4, 4);
    return label;
}

QLabel* reviewHint(const QString& text, QWidget* parent)
{
    QLabel* label = mutedLabel(text, 0.9, false, parent);
    label->setObjectName(QStringLiteral("reviewHint"));
    label->setContentsMargins(4, 8, 4, 2);
    return label;
}

QWidget* statRow(const std::vector<std::pair<QString, QString>>& valuesAndLabels, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto& [value, label] : valuesAndLabels)
        layout->addWidget(new StatTile(value, label, row), 1);
    return row;
}

// onTap is called without a check, so it must not be empty. Tab focus lets the keyboard reach the
// row, while a mouse click leaves the focus where it was.
TappableRow::TappableRow(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(8, 4, 8, 4);
    m_row->setSpacing(12);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TappableRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Acting on a release inside the row lets the user cancel a press by dragging off it. The base
    // handler still runs afterwards, so the action must leave the row alive until it returns.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void TappableRow::keyPressEvent(QKeyEvent* event)
{
    // A handled key stops here; other keys go to the base class, which ignores them so that they
    // can reach the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TappableRow::paintEvent(QPaintEvent*)
{
    if (!m_hovered && !showsFocusFrame(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, AppColors::current().fill);
}

void TappableRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TappableRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tavrik::ui
