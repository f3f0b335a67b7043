/*
 * Builds a flat push button whose icon and single line of text are child widgets in the button's
 * own layout. Both children let mouse events through, so hover and clicks reach the button. The
 * accessible name also serves as the stored label, which setLabel keeps equal to the visible text.
 */
#include "features/share_intake/share_choice_row.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace tavrik::ui {

namespace {
constexpr int leadingIconSize = 20;
} // namespace

ShareChoiceRow::ShareChoiceRow(IconOf icon, const QString& label, QWidget* parent)
    : QPushButton(parent)
    , m_iconOf(std::move(icon))
    , m_icon(new QLabel(this))
    , m_label(new BidiText(label, this))
{
    setObjectName(QStringLiteral("shareChoice"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(14);
    m_icon->setFixedSize(leadingIconSize, leadingIconSize);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setMaxLines(1);
    row->addWidget(m_label, 1);
    setThemedStyleSheet(this, [](const AppPalette& c) {
        return QStringLiteral(
                   "QPushButton#shareChoice { border: none; border-radius: 8px; background: transparent;"
                   " text-align: left; }"
                   "QPushButton#shareChoice:hover, QPushButton#shareChoice:focus { background: %1; }")
            .arg(c.fill.name());
    });
    setThemedTextColor(m_label, &AppPalette::text, QStringLiteral("font-size: 14px;"));
    // A pixmap has its colour painted in and no style sheet can change it, so the icon is drawn
    // again for the theme's palette, at the screen's pixel ratio.
    followTheme(this, [this] {
        const AppPalette& c = AppColors::current();
        m_icon->setPixmap(m_iconOf(c.neutral700, devicePixelRatioF()));
    });
}

QString ShareChoiceRow::label() const
{
    return accessibleName();
}

void ShareChoiceRow::setLabel(const QString& label)
{
    setAccessibleName(label);
    m_label->setText(label);
}

QSize ShareChoiceRow::sizeHint() const
{
    // The button's own text and icon are unset, so its default hint would ignore the children. The
    // layout's hint counts them and the margins: at least 10 + 20 + 10 = 40 pixels in height.
    return layout()->sizeHint();
}

void ShareChoiceRow::keyPressEvent(QKeyEvent* event)
{
    // A push button answers Enter by itself only as a default or auto-default button; this makes
    // both Enter keys work anywhere.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace tavrik::ui
