#pragma once

#include "data/db/gen/tables.h"
#include "platform/timers.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class BusyPage;
class CommentRow;
class ProgressCircle;
class TaskSidePanelController;

// The comment field: Enter sends, Shift+Enter starts a new line; it grows from one to three lines.
class CommentField final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CommentField(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int heightFor(int lines) const;
};

// The comments kept with a task or project task and the activity the server recorded for it; comments
// are added at the bottom and deleted with a long press after a confirmation.
class TaskSidePanel final : public QWidget {
    Q_OBJECT
public:
    TaskSidePanel(AppServices& appServices, const QString& taskId, QWidget* parent = nullptr);
    ~TaskSidePanel() override;

    TaskSidePanelController& controller() const { return *m_controller; }
    QToolButton* commentsSegment() const { return m_commentsSegment; }
    QToolButton* activitySegment() const { return m_activitySegment; }
    CommentField* commentField() const { return m_field; }
    QToolButton* sendButton() const { return m_send; }
    // The rows shown, oldest first.
    QList<CommentRow*> commentRows() const;
    QLabel* commentsEmptyLabel() const { return m_noComments; }
    // What the Activity view shows now: the progress circle, the error line, the empty text or the list.
    QWidget* activityPage() const;
    QLabel* activityErrorLabel() const { return m_activityError; }
    QLabel* activityEmptyLabel() const { return m_noActivity; }
    QWidget* activityList() const { return m_activityList; }

private:
    void showComments();
    void showActivity();
    void confirmDelete(const db::TaskComment& comment);
    void send();
    void onSending(bool sending);
    void retranslate();

    AppServices& m_appServices;
    TaskSidePanelController* m_controller;
    QToolButton* m_commentsSegment;
    QToolButton* m_activitySegment;
    QStackedWidget* m_views;
    QStackedWidget* m_commentsView;
    QLabel* m_noComments;
    QScrollArea* m_commentsScroll;
    QVBoxLayout* m_commentsLayout;
    QHash<QString, CommentRow*> m_rows;
    QStackedWidget* m_activityView;
    BusyPage* m_activityBusy;
    QLabel* m_activityError;
    QLabel* m_noActivity;
    QScrollArea* m_activityScroll;
    QWidget* m_activityList;
    QWidget* m_inputRow;
    CommentField* m_field;
    QToolButton* m_send;
    ProgressCircle* m_sendProgress;
};

// One comment: the avatar letter, the author, how long ago, and the body in its own direction; below it,
// for a comment the server refused, that it was not sent and why. A long press or the context menu asks
// to delete it.
class CommentRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds longPressDelay{500};

    CommentRow(AppServices& appServices, const db::TaskComment& comment, QWidget* parent = nullptr);

    const db::TaskComment& comment() const { return m_comment; }
    void setComment(const db::TaskComment& comment);
    // The server's reason when it refused the comment; none for a comment sent or still to be sent.
    void setRefusal(const std::optional<QString>& reason);
    QLabel* avatar() const { return m_avatar; }
    QLabel* author() const;
    QLabel* refusal() const;

signals:
    void deleteRequested(const tavrik::db::TaskComment& comment);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    AppServices& m_appServices;
    db::TaskComment m_comment;
    QLabel* m_avatar;
    BidiText* m_author;
    QLabel* m_ago;
    BidiText* m_body;
    BidiText* m_refusal;
    std::optional<QString> m_refusalReason;
    std::unique_ptr<Timer> m_longPress;
};

// The panel as the task editor asks for it.
QWidget* makeTaskSidePanel(AppServices& appServices, const QString& taskId, QWidget* parent);

} // namespace tavrik::ui
