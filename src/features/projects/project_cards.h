#pragma once

#include "features/project_tasks/projects_order.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

class ProjectsController;

// The shown projects of the controller, one row each.
class ProjectsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ProjectsModel(const ProjectsController& controller, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const db::Project& projectAt(int row) const;
    // The id of the project a row shows, also while the controller already holds the next order.
    const QString& idAt(int row) const { return m_ids.at(std::size_t(row)); }
    // Takes the controller's list: rows that stayed are updated in place, anything else is laid out anew.
    void refresh();

private:
    const ProjectsController& m_controller;
    std::vector<QString> m_ids;
};

// Where the parts of one card sit.
struct ProjectCardParts {
    QRect card;
    QRect handle;
    QRect dot;
    QRect text;
    // Empty unless the project was shared with the user.
    QRect sharedChip;
    QRect pin;
    QRect status;
    QRect menu;
};

// Paints a project card: drag handle, colour dot, name, shared chip, dates, pin mark, status pill and menu
// dots.
class ProjectCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProjectCardDelegate(const ProjectsController& controller, std::function<const AppLocalizations&()> l10n,
                        std::function<QString()> language, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    ProjectCardParts parts(const QRect& rect, const db::Project& project, Qt::LayoutDirection direction,
                           const QFont& font) const;
    // The label and whether the pill is active.
    std::pair<QString, bool> statusOf(const db::Project& project) const;
    QString datesLine(const db::Project& project) const;

private:
    const ProjectsController& m_controller;
    std::function<const AppLocalizations&()> m_l10n;
    std::function<QString()> m_language;
};

// The card list: a tap opens the project, the dots open its pin menu, the handle drags it. By keyboard,
// Enter or Space opens the current card, the menu key opens its pin menu and Ctrl+Up/Down moves it.
class ProjectCardsView final : public QListView {
    Q_OBJECT
public:
    ProjectCardsView(ProjectsController& controller, ProjectCardDelegate* delegate, ProjectsModel* model,
                     QWidget* parent = nullptr);
    ProjectsModel* projectsModel() const { return m_model; }
    ProjectCardDelegate* cardDelegate() const { return m_delegate; }
    // The card parts of a row in view coordinates.
    ProjectCardParts partsOf(int row) const;
    // What a drop of the dragged row before row `to` does.
    void dropRow(int from, int to);
    // The slot a drop at that point goes to.
    int dropSlotAt(const QPoint& point) const;

signals:
    void openRequested(const QString& projectId);
    // The position is the bottom end corner of the card's dots, where the menu hangs from.
    void menuRequested(const db::Project& project, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startCardDrag(int row);
    void openMenu(int row);
    // The card that was current before the list was laid out anew is current again, wherever it went.
    void keepCurrentCard();

    ProjectsController& m_controller;
    ProjectCardDelegate* m_delegate;
    ProjectsModel* m_model;
    int m_pressedRow = -1;
    bool m_pressedOnHandle = false;
    QPoint m_pressPoint;
    int m_dropSlot = -1;
    QString m_currentId;
};

} // namespace tavrik::ui
