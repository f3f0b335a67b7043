#pragma once

#include "platform/json.h"

#include <QDialog>
#include <QMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

class AvatarPictures;

// The MEMBERS block of the project page: the server's members with their roles and departments,
// fetched again each time the section is shown, after each sync and after a change of roles, and never
// stored. A user who may manage the project adds people of their departments and removes members;
// failures are told where they happened.
class ProjectMembersSection final : public QWidget {
    Q_OBJECT
public:
    ProjectMembersSection(AppServices& appServices, const QString& projectId, QWidget* parent = nullptr);

    QToolButton* addButton() const { return m_add; }
    QLabel* onlyYouText() const { return m_onlyYou; }
    QLabel* allAddedText() const { return m_allAdded; }
    // The member rows, in the server's order.
    QList<QWidget*> rows() const;
    void remove(const Json& member);
    void showAddDialog();
    // Asks the server for the members again.
    void reread();

private:
    void retranslate();
    void refresh();
    void addAll(const std::vector<std::pair<qint64, QString>>& picked);

    AppServices& m_appServices;
    QString m_projectId;
    QLabel* m_title;
    QToolButton* m_add;
    QWidget* m_card;
    QLabel* m_onlyYou;
    QVBoxLayout* m_rows;
    QLabel* m_allAdded;
    AvatarPictures* m_pictures;
    Json m_candidates;
};

// The people of the user's departments to add, by department, with a search; gives the ticked people
// with the department each was ticked under, in the order they were ticked.
class AddMembersDialog final : public QDialog {
    Q_OBJECT
public:
    AddMembersDialog(const AppLocalizations& l10n, Json candidates, api::ApiClient& api, QWidget* parent);
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_addButton; }
    void setTicked(qint64 userId, const QString& departmentId, bool ticked);
    std::vector<std::pair<qint64, QString>> picked() const { return m_order; }

private:
    void refresh();
    void syncTicks();
    void showAvatar(QListWidgetItem* item);

    const AppLocalizations& m_l10n;
    Json m_candidates;
    AvatarPictures* m_pictures;
    QLineEdit* m_search;
    QListWidget* m_list;
    QPushButton* m_addButton;
    std::vector<std::pair<qint64, QString>> m_order;
};

} // namespace tavrik::ui
