#pragma once

#include "platform/json.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// What the share dialog does, without widgets. Shares live on the server only: they are read when the
// dialog opens and again after every change that the server accepted; a refused change shows the
// server's reason and keeps the list as it was. Answers that arrive after close() are dropped.
class ShareController final : public QObject {
    Q_OBJECT
public:
    ShareController(api::ApiClient& api, std::optional<QString> listId, std::optional<QString> projectId,
                    QObject* parent = nullptr);

    // Absent until the first list has arrived.
    const std::optional<std::vector<Json>>& shares() const { return m_shares; }
    const std::vector<Json>& people() const { return m_people; }
    const std::optional<QString>& error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    const QString& newRole() const { return m_newRole; }
    // The people who can still be offered.
    std::vector<Json> available() const;

    void setNewRole(const std::optional<QString>& role);
    void load();
    void loadPeople();
    // An address typed without an at sign sends nothing.
    void invite(const QString& typed);
    void addPerson(const Json& person);
    void changeRole(const QString& shareId, const std::optional<QString>& role);
    void remove(const QString& shareId);
    void close() { m_closed = true; }

signals:
    void changed();
    // A new share was made: the typed text is done with.
    void inputCleared();

private:
    void run(std::function<QFuture<void>()> action, bool clearsInput);
    QFuture<void> reload();

    api::ApiClient& m_api;
    std::optional<QString> m_listId;
    std::optional<QString> m_projectId;
    std::optional<std::vector<Json>> m_shares;
    std::vector<Json> m_people;
    std::optional<QString> m_error;
    QString m_newRole = QStringLiteral("editor");
    bool m_busy = false;
    bool m_closed = false;
};

} // namespace tavrik::ui
