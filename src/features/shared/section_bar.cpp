/*
 * Draws the header of a pane: its texts, its small square buttons and the search field. SectionBar
 * lays out the labels and the buttons handed to it, while BarButton paints itself from three
 * states: enabled, active and having an action. Both paint methods read the current palette as
 * they run, so a repaint is enough to pick up new colours there. SearchField passes its text on
 * through a callback.
 */
#include "features/shared/section_bar.h"

#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavrik::ui {

BarButton::BarButton(Icon icon, const QString& label, std::function<void()> onTap, bool active,
                     QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_onTap(std::move(onTap))
    , m_active(active)
{
    setFixedSize(30, 30);
    setToolTip(label);
    setAccessibleName(label);
    // The member is tested here because onTap was already moved from. The action is set only at
    // construction, so cursor and focus policy stay right for the button's whole life.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
}

void BarButton::setActive(bool active)
{
    m_active = active;
    update();
}

// The order of the tests is the rule: disabled wins over active, and active wins over a missing
// action, so an active button without an action still gets the accent colour.
QColor BarButton::iconColor() const
{
    if (!isEnabled())
        return AppColors::neutral400();
    if (m_active)
        return AppColors::accent700();
    return m_onTap ? AppColors::neutral700() : AppColors::neutral400();
}

void BarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_active ? AppColors::accent100() : AppColors::current().fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    // The pixmap is requested for the screen's pixel ratio and centred: in a 30 pixel button it
    // starts at (30 - 16) / 2 = 7.
    const QPixmap icon = iconPixmap(m_icon, iconColor(), 16, devicePixelRatioF());
    painter.drawPixmap(QRect((width() - 16) / 2, (height() - 16) / 2, 16, 16), icon);
}

SectionBar::SectionBar(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 8, 8);
    layout->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    m_title->setFont(titleFont);
    m_subtitle->setTextFormat(Qt::PlainText);
    setThemedStyleSheet(m_subtitle, [](const AppPalette& colors) {
        return QStringLiteral("font-size: 10px; color: %1;").arg(colors.neutral500.name());
    });
    // An empty subtitle is hidden, not just blank, so the layout keeps no line for it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
    // Adding a button to the layout makes this bar its parent, and so its owner.
    for (QWidget* action : actions)
        layout->addWidget(action);
}

void SectionBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

void SectionBar::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SectionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::current().divider);
}

SearchField::SearchField(std::function<void(const QString&)> onChanged, const QString& hint, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setStyleSheet(QStringLiteral("font-size: 12.5px;"));
    setClearButtonEnabled(false);
    addAction(makeIcon(Icon::search, AppColors::neutral500(), 16), QLineEdit::LeadingPosition);
    // textChanged also fires when code sets the text, so the callback hears those changes as well
    // as typing.
    connect(this, &QLineEdit::textChanged, this, [onChanged = std::move(onChanged)](const QString& text) {
        if (onChanged)
            onChanged(text);
    });
}

void SearchField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // Each time the field is shown it takes the keyboard focus.
    setFocus();
}

} // namespace tavrik::ui
