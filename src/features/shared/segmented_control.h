#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

namespace tavrik::ui {

// Choices side by side in one rounded track, exactly one chosen; the chosen one is drawn on an accent
// tint in both brightnesses, the others as muted text.
class SegmentedControl final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // A new segment at the end; the first one added starts chosen.
    QToolButton* addSegment(const QString& objectName);

private:
    QHBoxLayout* m_row;
    QButtonGroup* m_group;
};

} // namespace tavrik::ui
