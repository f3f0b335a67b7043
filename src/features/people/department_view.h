#pragma once

#include "platform/json.h"

#include <QAbstractListModel>
#include <QHash>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

class AvatarPictures;

// One row of the department overview's list.
struct DepartmentRow {
    enum class Kind { header, sectionTitle, projects, noProjects, employee };
    Kind kind;
    // The overview for the header, the projects list for the chips, the employee entry for a card.
    Json data;
    QString text;
};

// Where the parts of an employee card are, for painting and for clicks alike.
struct EmployeeCardGeometry {
    int height = 0;
    QRect card;
    QRect toggle; // empty without tasks
    std::vector<QRect> tasks;
};

// Where the project chips are.
struct ProjectChipsGeometry {
    int height = 0;
    std::vector<QRect> chips;
};

// A control of the overview that keys reach: in the projects row, the chip of that index; on an employee's
// card, 0 for its toggle and 1 on for the tasks of an open card.
struct DepartmentTarget {
    int row = -1;
    int part = -1;
    bool isValid() const { return row >= 0; }
    bool operator==(const DepartmentTarget&) const = default;
};

// The rows of the department overview, which employee cards are open, and the control keys act on.
class DepartmentModel final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Texts {
        QString manager;
        QString open;
        QString doneWeek;
        QString oldestOpen;
        QString nothingAssigned;
        std::function<QString(int)> days;
        std::function<QString(int)> unassigned;
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<DepartmentRow> rows);
    const DepartmentRow& row(int index) const { return m_rows[std::size_t(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A card is open while the user has not closed it when it has at most five tasks, and the other way
    // round; the choice lasts as long as the page.
    bool isOpen(const Json& employee) const;
    void toggle(int row);

    void setTexts(Texts texts) { m_texts = std::move(texts); }
    const Texts& texts() const { return m_texts; }

    // Every control that keys reach, in reading order.
    std::vector<DepartmentTarget> targets() const;
    const DepartmentTarget& focusTarget() const { return m_focus; }
    void setFocusTarget(const DepartmentTarget& target);
    // Where a target's control sits in its row's area, before mirroring.
    QRect targetRect(const DepartmentTarget& target, const QRect& area) const;

    static EmployeeCardGeometry cardGeometry(const Json& employee, bool open, const QRect& area);
    static ProjectChipsGeometry chipsGeometry(const std::vector<Json>& projects, const QRect& area,
                                              const Texts& texts);

private:
    std::vector<DepartmentRow> m_rows;
    QHash<QString, bool> m_toggled;
    Texts m_texts;
    DepartmentTarget m_focus;
};

// Paints the department overview's rows.
class DepartmentDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    DepartmentDelegate(const DepartmentModel& model, AvatarPictures& pictures, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const DepartmentModel& m_model;
    AvatarPictures& m_pictures;
};

// The rows of an overview: the header, the projects, and the employees in the chosen order.
std::vector<DepartmentRow> departmentRows(const Json& overview, const QString& sort,
                                          const AppLocalizations& l10n);

// The key of an employee entry that stays the same across reloads.
QString employeeKey(const Json& employee);

} // namespace tavrik::ui
