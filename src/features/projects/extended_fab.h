#pragma once

#include <QAbstractButton>

namespace tavrik::ui {

// The floating button with an icon and a label that floats over a page's bottom end corner.
class ExtendedFab final : public QAbstractButton {
    Q_OBJECT
public:
    ExtendedFab(const char* shape, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const char* m_shape;
};

} // namespace tavrik::ui
