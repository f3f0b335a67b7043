#pragma once

#include <QToolButton>

namespace tavrik::ui {

// A rounded chip of the search filter bar: a kind that can be turned on and off, or a menu of choices.
// An active chip is drawn in the accent's light tint with its label in the deep accent.
class FilterChip final : public QToolButton {
    Q_OBJECT
public:
    explicit FilterChip(QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    bool m_active = false;
    bool m_restyling = false;
};

} // namespace tavrik::ui
