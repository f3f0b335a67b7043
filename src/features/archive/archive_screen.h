/*
 * Declares the archive page, which owns the archive's controller and shows its rows or an empty
 * state.
 */
#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QStackedWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class ArchiveController;
class ArchiveView;
class EmptyState;

// The page of the route "/archive": what was put away in the active space.
class ArchiveScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ArchiveScreen(AppServices& appServices, QWidget* parent = nullptr);
    ~ArchiveScreen() override;

    ArchiveController& controller() const { return *m_controller; }
    QLabel* title() const { return m_title; }
    EmptyState* emptyState() const { return m_empty; }
    ArchiveView* rowsView() const { return m_rows; }

private:
    void refresh();

    AppServices& m_appServices;
    // Destroyed before the child widgets, which QWidget's destructor deletes later, so ArchiveView
    // must not use its reference to the controller while it is being destroyed.
    std::unique_ptr<ArchiveController> m_controller;
    QLabel* m_title;
    QStackedWidget* m_body;
    EmptyState* m_empty;
    ArchiveView* m_rows;
};

} // namespace tavrik::ui
