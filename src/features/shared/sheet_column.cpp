/*
 * Installs a vertical layout on the content, which must not have one yet, and adds the title
 * first; side margins belong to the title alone, so later rows reach both edges.
 */
#include "features/shared/sheet_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavrik::ui {

QVBoxLayout* titledSheetColumn(QWidget* content, const QString& title)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    auto* label = new QLabel(title, content);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setContentsMargins(16, 8, 16, 8);
    column->addWidget(label);
    return column;
}

} // namespace tavrik::ui
