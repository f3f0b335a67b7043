/*
 * Builds the shared title row; the caller fills in the title and connects the close button.
 */
#include "features/shared/dialog_title_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tavrik::ui {

DialogTitleRow makeDialogTitleRow(QWidget* dialog)
{
    // The dialog owns the label and button, but the layout has no parent until the caller adds it
    // to another layout.
    DialogTitleRow row{new QHBoxLayout, new QLabel(dialog), new QToolButton(dialog)};
    row.title->setTextFormat(Qt::PlainText);
    row.title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    row.layout->addWidget(row.title, 1);
    row.close->setText(QStringLiteral("✕"));
    row.close->setAutoRaise(true);
    row.close->setCursor(Qt::PointingHandCursor);
    row.layout->addWidget(row.close, 0, Qt::AlignTop);
    return row;
}

} // namespace tavrik::ui
