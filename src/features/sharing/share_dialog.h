/*
 * Declares the sharing dialog and the function that opens it. The dialog asks its own controller
 * for the data and redraws itself whenever that controller changes. The fixed widgets are built
 * once in the constructor, while the rows inside the suggestions, groups and shares areas come and
 * go with the data.
 */
#pragma once

#include "platform/json.h"

#include <QDialog>
#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AvatarPictures;
class BidiText;
class ProgressCircle;
class ShareController;

// Gives people access to one list or one project on the server; give exactly one of the two ids.
// Modal over the context's window; completes when it closes.
QFuture<void> showShareDialog(QWidget* context, AppServices& appServices, const QString& name,
                              const std::optional<QString>& listId, const std::optional<QString>& projectId);

// The dialog that showShareDialog opens.
class ShareDialog final : public QDialog {
    Q_OBJECT
public:
    ShareDialog(AppServices& appServices, const QString& name, const std::optional<QString>& listId,
                const std::optional<QString>& projectId, QWidget* parent);
    ~ShareDialog() override;

    ShareController& controller() const { return *m_controller; }
    QLineEdit* input() const { return m_input; }
    QComboBox* roleChoice() const { return m_role; }
    QToolButton* inviteButton() const { return m_invite; }
    QToolButton* closeButton() const { return m_close; }
    QLabel* errorLine() const { return m_error; }
    QLabel* nobody() const { return m_nobody; }
    ProgressCircle* spinner() const { return m_spinner; }
    QWidget* suggestionsArea() const { return m_suggestions; }
    QWidget* groupsArea() const { return m_groups; }
    QWidget* sharesArea() const { return m_shares; }

private:
    void redraw();
    void redrawPeople();
    void redrawShares();
    void fitHeight();
    QWidget* personRow(const Json& person, QWidget* parent);
    QWidget* shareRow(const Json& share, QWidget* parent);
    QComboBox* roleBox(const QString& role, QWidget* parent);

    // Read again on each redraw, so it has to outlive the dialog.
    AppServices& m_appServices;
    // A child of the dialog, so the destructor has nothing to delete.
    ShareController* m_controller;
    AvatarPictures* m_pictures;
    // What the scroll area shows; fitHeight() takes the wanted height from it.
    QWidget* m_content = nullptr;
    BidiText* m_title;
    QToolButton* m_close;
    QLineEdit* m_input;
    QComboBox* m_role;
    QToolButton* m_invite;
    ProgressCircle* m_inviteSpinner;
    QWidget* m_suggestions;
    QWidget* m_groups;
    QLabel* m_error;
    ProgressCircle* m_spinner;
    QLabel* m_nobody;
    QWidget* m_shares;
    // The shares the rows were last built from, absent until the first list; redrawShares()
    // compares with it.
    std::optional<std::vector<Json>> m_shownShares;
    // Typed text, number of shares and ids on offer at the last build; redrawPeople() compares
    // with it.
    QString m_shownPeopleKey;
};

} // namespace tavrik::ui
