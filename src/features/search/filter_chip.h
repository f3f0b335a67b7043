#pragma once

#include <QToolButton>

namespace tavrik::ui {

// A rounded chip of the search filter bar: a kind that can be turned on and off, or a menu of choices
// with a drop-down arrow at its end. An active chip is drawn in the accent's light tint with its label
// in the deep accent.
class FilterChip final : public QToolButton {
    Q_OBJECT
public:
    explicit FilterChip(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setActive(bool active);
    // Makes the chip open that menu on a press and show its drop-down arrow.
    void setDropDown(QMenu* menu);
    bool isActive() const { return m_active; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    bool m_active = false;
    bool m_restyling = false;
};

} // namespace tavrik::ui
