#pragma once

#include "features/people/department_controller.h"
#include "features/people/fetched_body.h"

#include <QWidget>

class QLabel;
class QListView;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AvatarPictures;
class DepartmentModel;
class RefreshButton;
struct DepartmentTarget;

// How a department's work stands: its manager and members, its projects, and every employee's open
// tasks. Fetched when the page opens and on refresh. In the list, Up and Down step through the project
// chips, the cards' toggles and the open cards' tasks; Enter or Space acts as a click on the one reached.
class DepartmentScreen final : public QWidget {
    Q_OBJECT
public:
    DepartmentScreen(AppServices& appServices, const QString& departmentId,
                     DepartmentController::EditProjectTask edit, QWidget* parent = nullptr);

    DepartmentController& controller() const { return *m_controller; }
    DepartmentModel& model() const { return *m_model; }
    QLabel* title() const { return m_title; }
    QLabel* errorText() const { return m_body.error; }
    QListView* list() const { return m_body.list; }
    QToolButton* sortButton() const { return m_sort; }
    RefreshButton* refreshButton() const { return m_refresh; }
    QWidget* shownPage() const;
    // What a click at a point of the list's viewport does.
    void clickAt(const QPoint& point);
    // What a click on the target does.
    void activate(const DepartmentTarget& target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void retranslate();
    void openSortMenu();
    bool handleKey(int key);
    void moveFocus(int step);

    AppServices& m_appServices;
    DepartmentController* m_controller;
    AvatarPictures* m_pictures;
    DepartmentModel* m_model;
    QLabel* m_title;
    QToolButton* m_sort;
    RefreshButton* m_refresh;
    FetchedBody m_body;
};

} // namespace tavrik::ui
