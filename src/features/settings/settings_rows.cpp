/*
 * Draws the rows, marks and headings that the settings page is built from. A row is a button whose
 * child labels and marks let mouse events through, so a press on them lands on the row itself.
 * Rows show state but do not decide it: a click emits a signal, and the owner then calls the
 * setter that moves the mark or switch. Text and icon colours depend on the theme and on the
 * enabled state, so one method works them out for a whole row.
 */
#include "features/settings/settings_rows.h"

#include "core/direction/interface_alignment.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/switch_toggle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavrik::ui {

SectionHeader::SectionHeader(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    keepAlignedToInterface(this);
    QFont headerFont = font();
    headerFont.setPixelSize(11);
    headerFont.setBold(true);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    setFont(headerFont);
    setThemedTextColor(this, &AppPalette::neutral500, QStringLiteral("padding: 18px 16px 6px 16px;"));
}

// The title is kept as given, since capitals cannot be undone: after setTitle("Layout"), title()
// returns "Layout" and text() returns "LAYOUT".
void SectionHeader::setTitle(const QString& title)
{
    m_title = title;
    setText(title.toUpper());
}

SettingsTile::SettingsTile(QWidget* parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    // Hover tracking makes Qt repaint the row as the pointer enters or leaves, which paintEvent()
    // needs to show and clear its fill.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_row->setContentsMargins(16, 8, 16, 8);
    m_row->setSpacing(14);
    m_icon->setFixedSize(22, 22);
    m_icon->hide();
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel* label : {m_title, m_subtitle}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        keepAlignedToInterface(label);
        texts->addWidget(label);
    }
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(14);
    m_title->setFont(titleFont);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(12);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->hide();
    m_row->addLayout(texts, 1);
    followTheme(this, [this] { refreshColors(); });
}

void SettingsTile::addLeading(QWidget* leading)
{
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->insertWidget(0, leading, 0, Qt::AlignVCenter);
}

void SettingsTile::setIcon(std::optional<Icon> icon, const QColor& color)
{
    m_iconKind = icon;
    m_iconColor = color;
    m_icon->setVisible(icon.has_value());
    refreshColors();
}

void SettingsTile::setTitle(const QString& title)
{
    m_title->setText(title);
}

// An empty subtitle hides its label. Leaving out the colour passes an invalid one, which clears a
// colour set earlier and brings back the theme's greys.
void SettingsTile::setSubtitle(const QString& subtitle, const QColor& color)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    m_subtitleColor = color;
    refreshColors();
    updateGeometry();
}

// The replaced widget is deleted later from the event loop, so callers must not hold on to it.
// Null leaves the row without a trailing widget.
void SettingsTile::setTrailing(QWidget* trailing)
{
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing)
        m_row->addWidget(trailing, 0, Qt::AlignVCenter);
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsTile::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshColors();
}

// The subtitle's colour function captures the enabled state by value, so this must run again on
// EnabledChange. Unlike the subtitle, the icon turns grey on a disabled row even when it was given
// a colour.
void SettingsTile::refreshColors()
{
    const bool enabled = isEnabled();
    setThemedTextColor(m_title, enabled ? &AppPalette::text : &AppPalette::neutral400);
    // A coloured subtitle (an error) keeps its colour on a row that cannot be tapped.
    setThemedTextColor(m_subtitle, [enabled, fixed = m_subtitleColor](const AppPalette& colors) {
        return fixed.isValid() ? fixed : (enabled ? colors.neutral500 : colors.neutral400);
    });
    if (m_iconKind) {
        const QColor color = !enabled ? AppColors::neutral400()
                                      : (m_iconColor.isValid() ? m_iconColor : AppColors::neutral700());
        m_icon->setPixmap(iconPixmap(*m_iconKind, color, 22, devicePixelRatioF()));
    }
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The fill is painted before the child labels, so it lies behind the text. Keyboard focus shows
// the same fill as hover.
void SettingsTile::paintEvent(QPaintEvent*)
{
    if (!isEnabled() || !(underMouse() || hasFocus() || isDown()))
        return;
    QPainter painter(this);
    QColor hover = AppColors::current().fill;
    painter.fillRect(rect(), hover);
}

TrailingIcon::TrailingIcon(Icon icon, QWidget* parent)
    : QLabel(parent)
    , m_icon(icon)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followTheme(this, [this] { draw(); });
}

void TrailingIcon::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::EnabledChange)
        draw();
}

void TrailingIcon::draw()
{
    const QColor color = isEnabled() ? AppColors::neutral500() : AppColors::neutral400();
    QPixmap pixmap = iconPixmap(m_icon, color, 18, devicePixelRatioF());
    if (m_icon == Icon::chevron && layoutDirection() == Qt::RightToLeft) {
        const qreal ratio = pixmap.devicePixelRatio();
        pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
        // The mirrored pixmap takes the original's ratio so that its shown size stays the same: 36
        // device pixels at ratio 2 still cover 18.
        pixmap.setDevicePixelRatio(ratio);
    }
    setPixmap(pixmap);
}

RadioMark::RadioMark(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(20, 20);
}

void RadioMark::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

void RadioMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppPalette& colors = AppColors::current();
    QColor ring = m_checked ? colors.accent : colors.neutral500;
    if (!isEnabled())
        ring.setAlphaF(0.4);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    // In the 20 px square the ring's path is 16 px wide and its 2 px pen reaches 1 px further out,
    // which leaves 1 px free at each edge. The dot below is 8 px wide, 3 px inside the ring.
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    if (m_checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
    }
}

RadioTile::RadioTile(QWidget* parent)
    : SettingsTile(parent)
    , m_mark(new RadioMark(this))
{
    addLeading(m_mark);
}

void RadioTile::setSelected(bool selected)
{
    m_mark->setChecked(selected);
}

bool RadioTile::isSelected() const
{
    return m_mark->isChecked();
}

SwitchTile::SwitchTile(QWidget* parent)
    : SettingsTile(parent)
    , m_toggle(new SwitchToggle(this))
{
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTrailing(m_toggle);
    // Emits the value asked for without moving the switch: with the switch off, a click emits true
    // and it stays off until the owner calls setValue(true). setValue() does not emit this signal,
    // so showing a stored value cannot cause another write.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggled(!m_toggle->isChecked()); });
}

void SwitchTile::setValue(bool on)
{
    m_toggle->setChecked(on);
}

bool SwitchTile::value() const
{
    return m_toggle->isChecked();
}

} // namespace tavrik::ui
