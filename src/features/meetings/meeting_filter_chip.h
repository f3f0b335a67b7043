#pragma once

#include <QAbstractButton>

#include <optional>

namespace tavrik::ui {

// A filter of the meetings bar: an icon, its current choice and a drop-down arrow; drawn in its colour
// while a filter is set.
class MeetingFilterChip final : public QAbstractButton {
    Q_OBJECT
public:
    MeetingFilterChip(const char* iconShape, QWidget* parent = nullptr);

    void setState(const QString& label, bool active, const std::optional<QColor>& colour = {});
    const QString& label() const { return m_label; }
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor contentColour() const;

    const char* m_iconShape;
    QString m_label;
    bool m_active = false;
    std::optional<QColor> m_colour;
};

} // namespace tavrik::ui
