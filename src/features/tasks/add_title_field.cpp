/*
 * Accepts Return and keypad Enter after the line edit has handled them, since its handler may
 * leave them ignored.
 */
#include "features/tasks/add_title_field.h"

#include <QKeyEvent>

namespace tavrik::ui {

AddTitleField::AddTitleField(QWidget* parent)
    : QLineEdit(parent)
{
}

void AddTitleField::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

} // namespace tavrik::ui
