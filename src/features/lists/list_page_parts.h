#pragma once

#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace tavrik::ui {

// A filled circle in a list's colour.
class ListColorDot final : public QWidget {
    Q_OBJECT
public:
    ListColorDot(int diameter, QWidget* parent);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A flat bar button with one of the list pages' own outline shapes, in the palette's text colour.
class ListIconButton final : public QToolButton {
    Q_OBJECT
public:
    ListIconButton(const char* shape, QWidget* parent);
    void setShape(const char* shape);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();

    const char* m_shape;
};

// The round add button that floats over the bottom end corner of a page's body.
class ListAddButton final : public QToolButton {
    Q_OBJECT
public:
    explicit ListAddButton(QWidget* parent);
    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Keeps its floating button at its bottom end corner, above everything else in it.
class ListBodyHost final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setFloating(QWidget* button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    QWidget* m_button = nullptr;
};

// The scrolling column of an empty page; tells its owner when the height it offers changes.
class ListEmptyScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit ListEmptyScroll(QWidget* parent);
    std::function<void()> onViewportResized;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace tavrik::ui
