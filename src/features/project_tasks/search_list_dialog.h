#pragma once

class QDialog;
class QLineEdit;
class QListWidget;
class QPushButton;
class QString;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

struct SearchListButtons {
    QPushButton* cancel;
    QPushButton* accept;
};

// Lays a dialog out as its bold title, a search field, the list, then Cancel and the accept button;
// the buttons close the dialog and the search field has the focus.
SearchListButtons layOutSearchListDialog(QDialog* dialog, const AppLocalizations& l10n, const QString& title,
                                         QLineEdit* search, QListWidget* list, const QString& acceptText);

} // namespace tavrik::ui
