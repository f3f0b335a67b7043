/*
 * Fills an empty dialog with a heading, a search field, a list and two buttons, and connects the
 * buttons to accept and reject. The caller creates the search field and the list and keeps its
 * pointers to them; filtering and selection are not wired here. The returned buttons let the
 * caller adjust them further.
 */
#include "features/project_tasks/search_list_dialog.h"

#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "l10n/gen/app_localizations.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrik::ui {

SearchListButtons layOutSearchListDialog(QDialog* dialog, const AppLocalizations& l10n, const QString& title,
                                         QLineEdit* search, QListWidget* list, const QString& acceptText)
{
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    // Keeps a title that contains markup characters from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    heading->setFont(bold);
    column->addWidget(heading);
    search->setPlaceholderText(l10n.peopleSearchHint());
    search->addAction(makeIcon(Icon::search, AppColors::neutral500(), 18), QLineEdit::LeadingPosition);
    column->addWidget(search);
    // The stretch of 1 gives the list the spare height when the dialog grows.
    column->addWidget(list, 1);
    // The button box orders its buttons by role to suit the platform, so the order of the two
    // calls below does not fix their places.
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(l10n.cancel(), QDialogButtonBox::RejectRole);
    QPushButton* accept = buttons->addButton(acceptText, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("filledButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    search->setFocus();
    return {cancel, accept};
}

} // namespace tavrik::ui
