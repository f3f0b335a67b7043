#pragma once

#include "features/review/review_controller.h"
#include "features/tasks/task_row_hooks.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AsyncView;

// The daily and weekly look back: today's figures and open tasks, the projects without an update
// today, the last 14 days and each project's updates over four weeks.
class ReviewScreen final : public QWidget {
    Q_OBJECT
public:
    ReviewScreen(AppServices& appServices, TaskRowHooks hooks, QWidget* parent = nullptr);

    ReviewController& controller() { return m_controller; }
    AsyncView* async() const { return m_async; }
    QWidget* content() const { return m_content; }
    QLabel* errorLabel() const { return m_error; }

private:
    QWidget* buildTitleBar();
    void redraw();
    void fill(const ReviewData& data);
    void addOpenTasks(const ReviewData& data);
    void addProjects(const ReviewData& data);
    QWidget* openTaskRow(const ReviewData& data, const db::Task& task);
    QWidget* projectRow(const db::Project& project, const QString& subtitle, QWidget* trailing);

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    ReviewController m_controller;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_error = nullptr;
    AsyncView* m_async = nullptr;
};

} // namespace tavrik::ui
