#pragma once

#include <QDialog>
#include <QString>

#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

class Localization;

struct HelpRow {
    QString first;  // a key, or a tip's title
    QString second; // its description, or the tip's body
};

// The keyboard shortcuts, keys named the same in every language.
std::vector<HelpRow> helpShortcuts(const AppLocalizations& l10n);
std::vector<HelpRow> helpTips(const AppLocalizations& l10n);

// The shortcuts and tips; the close button, Esc and a click outside close it.
class HelpDialog final : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(Localization& localization, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// Opens the help dialog without blocking; it deletes itself when closed.
HelpDialog* showHelpDialog(QWidget* parent, Localization& localization);

} // namespace tavrik::ui
