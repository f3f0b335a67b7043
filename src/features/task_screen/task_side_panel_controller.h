#pragma once

#include "data/db/gen/tables.h"
#include "data/sync/refused_changes.h"
#include "platform/json.h"

#include <QFuture>
#include <QObject>

#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The logic of a task's side panel without widgets: its comments and their writes, and the server's
// activity, fetched each time the Activity view is chosen and dropped when the Comments view returns.
class TaskSidePanelController final : public QObject {
    Q_OBJECT
public:
    enum class ActivityState { idle, loading, failed, loaded };

    TaskSidePanelController(AppServices& appServices, QString taskId, QObject* parent = nullptr);

    const QString& taskId() const { return m_taskId; }
    // Oldest first; empty while loading.
    std::vector<db::TaskComment> comments() const;
    // The server's reason when it refused the comment, which it therefore never took.
    std::optional<QString> refusal(const QString& commentId) const;

    bool showActivity() const { return m_showActivity; }
    void setShowActivity(bool show);
    ActivityState activityState() const { return m_activityState; }
    const std::vector<Json>& activity() const { return m_activity; }
    const QString& activityError() const { return m_activityError; }

    bool sending() const { return m_sending; }
    // Stores the trimmed text as a comment by the signed-in user; true when a comment was stored.
    // Nothing is sent for blank text or while a send runs; a failed write gives false.
    QFuture<bool> send(const QString& text);
    QFuture<void> deleteComment(const db::TaskComment& comment);

signals:
    void commentsChanged();
    void activityChanged();
    void sendingChanged(bool sending);

private:
    void fetchActivity();
    QString authorName() const;

    AppServices& m_appServices;
    QString m_taskId;
    std::unique_ptr<sql::LiveQuery<sync::Refusals>> m_refusals;
    sync::Refusals m_knownRefusals;
    bool m_showActivity = false;
    bool m_sending = false;
    ActivityState m_activityState = ActivityState::idle;
    std::vector<Json> m_activity;
    QString m_activityError;
    // Answers of fetches left behind by a switch back to Comments are dropped.
    int m_fetch = 0;
};

} // namespace tavrik::ui
