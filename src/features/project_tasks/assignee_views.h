#pragma once

#include "features/shared/company.h"
#include "platform/json.h"

#include <QDialog>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

class AvatarPictures;
class FlowLayout;

using Assignees = std::pair<QList<qint64>, QStringList>;

// A member's display name: the "name" whenever the server gives one, even an empty one, else the
// "username", else the "email"; empty without any.
QString memberDisplayName(const Json& user);

// The members of a project to tick, with a search by name and e-mail. Save gives the ticked members in
// the members' order, whatever the search shows.
class PickAssigneesDialog final : public QDialog {
    Q_OBJECT
public:
    PickAssigneesDialog(const AppLocalizations& l10n, std::vector<Json> members,
                        const QList<qint64>& assigned, api::ApiClient& api, QWidget* parent);
    QLineEdit* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    // The ids of the members the list shows, in order.
    QList<qint64> shownIds() const;
    void setTicked(qint64 id, bool ticked);
    Assignees result() const;

private:
    void refresh();
    void showAvatar(QListWidgetItem* item);

    std::vector<Json> m_members;
    AvatarPictures* m_pictures;
    QSet<qint64> m_picked;
    QLineEdit* m_search;
    QListWidget* m_list;
};

// Asks for the task's assignees among the project's members; none when the members cannot be loaded
// (the user is told), when the picker is cancelled, or when context went away.
QFuture<std::optional<Assignees>> pickAssignees(QWidget* context, AppServices& appServices,
                                                const QString& projectId, const QList<qint64>& current);

// The assignee chips of the project-task editor, each removable, and "Assign…".
class AssigneeField final : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const QList<qint64>& ids, const QStringList& names)>;
    AssigneeField(AppServices& appServices, const QString& projectId, Changed onChanged,
                  QWidget* parent = nullptr);
    void setAssignees(const QList<qint64>& ids, const QStringList& names);
    void setReadOnly(bool readOnly);
    QStringList shownNames() const { return m_names; }
    // Removes the chip at that place; the two lists stay parallel.
    void removeAt(int index);
    void assign();

private:
    void rebuild();

    AppServices& m_appServices;
    QString m_projectId;
    Changed m_onChanged;
    QList<qint64> m_ids;
    QStringList m_names;
    FlowLayout* m_flow;
    bool m_readOnly = false;
};

} // namespace tavrik::ui
