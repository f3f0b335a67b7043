#pragma once

#include "data/db/gen/tables.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace tavrik::ui {

class BidiText;

// One checklist item: its box and title toggle it on a click, its delete button removes it.
class SubTaskRow final : public QWidget {
    Q_OBJECT
public:
    explicit SubTaskRow(const db::SubTask& item, QWidget* parent = nullptr);

    void setItem(const db::SubTask& item);
    const db::SubTask& item() const { return m_item; }
    QString title() const;
    QToolButton* deleteButton() const { return m_delete; }
    void setDeleteLabel(const QString& label);

signals:
    void toggleRequested(const tavrik::db::SubTask& item);
    void deleteRequested(const tavrik::db::SubTask& item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintState();

    db::SubTask m_item;
    QLabel* m_box;
    BidiText* m_title;
    QToolButton* m_delete;
};

} // namespace tavrik::ui
