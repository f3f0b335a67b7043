#pragma once

#include "features/calendar/calendar_page_controller.h"

#include <QWidget>

namespace tavrik::ui {

// One day of the month grid, painted: the number and the open and done pills. A blank cell is an empty
// space of the same height and takes no input.
class DayCell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 52;

    explicit DayCell(QWidget* parent = nullptr);

    // Repaints only when something shown has changed.
    void setCell(const CalendarCell& cell, bool isToday, bool isSelected);
    const CalendarCell& cell() const { return m_cell; }

signals:
    void tapped(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintPill(QPainter& painter, const QRectF& box, int count, const QColor& background) const;
    QSizeF pillSize(int count) const;

    CalendarCell m_cell;
    bool m_today = false;
    bool m_selected = false;
};

} // namespace tavrik::ui
