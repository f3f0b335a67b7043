#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BusyPage;
class TaskEditor;

// The task editor as a page of its own ("/task/:id"): a spinner while the task is looked up, then the
// full-page editor, or a note when no row has that id or the lookup failed. Back leaves without saving.
class TaskScreen final : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, editing, missing, failed };

    TaskScreen(AppServices& appServices, const QString& id, QWidget* parent = nullptr);

    State state() const { return m_state; }
    TaskEditor* editor() const { return m_editor; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* missingLabel() const { return m_missing; }
    QToolButton* backButton() const { return m_back; }

private:
    void showState(State state);
    void showNote();

    AppServices& m_appServices;
    QString m_id;
    State m_state = State::loading;
    QToolButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_pages;
    BusyPage* m_busy;
    QLabel* m_missing;
    TaskEditor* m_editor = nullptr;
    QString m_error;
};

} // namespace tavrik::ui
