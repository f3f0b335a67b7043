#pragma once

#include "features/people/people_rows.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace tavrik::ui {

class AvatarPictures;

// The rows of the people screen.
class PeopleModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<PeopleRow> rows);
    const PeopleRow& row(int index) const { return m_rows[std::size_t(index)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    // The row's main text: a name, a header's title; what tests and accessibility read.
    QVariant data(const QModelIndex& index, int role) const override;

    // The texts of the interface language that the rows show around the server's.
    struct Texts {
        QString company;
        QString managedOnWeb; // with the organisation page's address
        QString noDepartment;
        QString sharedWithMe;
        QString empty;
        QString manager;
        std::function<QString(int)> members;
    };
    void setTexts(Texts texts);
    const Texts& texts() const { return m_texts; }

private:
    std::vector<PeopleRow> m_rows;
    Texts m_texts;
};

// Paints the people screen's rows: headers, members, dividers, the empty state and people.
class PeopleDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    PeopleDelegate(const PeopleModel& model, AvatarPictures& pictures, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const PeopleModel& m_model;
    AvatarPictures& m_pictures;
};

} // namespace tavrik::ui
