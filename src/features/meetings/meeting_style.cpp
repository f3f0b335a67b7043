/*
 * Changes a widget's font or palette by editing a copy of the current one, so the family and the
 * other colours stay.
 */
#include "features/meetings/meeting_style.h"

#include <QWidget>

namespace tavrik::ui {

void setTextStyle(QWidget* widget, qreal pixelSize, QFont::Weight weight)
{
    QFont font = widget->font();
    // Pixel sizes are whole numbers: 13.5 becomes 14.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    widget->setFont(font);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    // Labels, input fields and buttons take their text colour from different roles, so all three
    // are set.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

} // namespace tavrik::ui
