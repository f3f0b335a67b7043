#pragma once

#include "overlay/floating_window.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace tavrik::test {

// A floating window that only records what it is told; a test passes data to it by hand.
class FakeFloatingWindow final : public overlay::FloatingWindow {
public:
    struct Shape {
        QSize size;
        bool draggable = false;
        bool operator==(const Shape&) const = default;
    };

    void setContent(QWidget* content) override
    {
        m_content.reset(content);
        content->show();
    }
    void resize(QSize size, bool draggable) override { shapes.push_back({size, draggable}); }

    Shape shape() const { return shapes.empty() ? Shape{} : shapes.back(); }

    std::vector<Shape> shapes;

private:
    std::unique_ptr<QWidget> m_content;
};

} // namespace tavrik::test
