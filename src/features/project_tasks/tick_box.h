#pragma once

#include <QCheckBox>

class QPainter;

namespace tavrik::ui {

// How a tick box looks: the colour of its tick, and whether it can be used. One that cannot sits on a
// grey ground behind a faint edge, the way the toolkit's own disabled controls look.
struct TickBoxLook {
    QColor ticked;
    QColor edge;
    bool usable = true;
};

// Draws a rounded tick box into the square, ticked with a white mark on the tick colour.
void drawTickBox(QPainter& painter, const QRectF& square, bool ticked, const TickBoxLook& look);

// A check box drawn in the palette's colours: its edge stands out on either palette, and disabled it
// looks disabled, which the style's box does not.
class TickBox final : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavrik::ui
