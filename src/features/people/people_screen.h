#pragma once

#include "features/people/fetched_body.h"

#include <QWidget>

class QLabel;
class QListView;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AvatarPictures;
class PeopleController;
class PeopleModel;
class RefreshButton;

// Everybody the user works with: the company's members by department, then the people the user shares
// projects or lists with. Fetched when the page opens and on refresh.
class PeopleScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PeopleScreen(AppServices& appServices, QWidget* parent = nullptr);

    PeopleController& controller() const { return *m_controller; }
    QLabel* title() const { return m_title; }
    QLabel* errorText() const { return m_body.error; }
    QWidget* emptyState() const { return m_empty; }
    QListView* list() const { return m_body.list; }
    PeopleModel& model() const { return *m_model; }
    RefreshButton* refreshButton() const { return m_refresh; }
    QWidget* shownPage() const;

private:
    void redraw();
    void retranslate();

    AppServices& m_appServices;
    PeopleController* m_controller;
    AvatarPictures* m_pictures;
    PeopleModel* m_model;
    QLabel* m_title;
    RefreshButton* m_refresh;
    FetchedBody m_body;
    QWidget* m_empty;
};

} // namespace tavrik::ui
