/*
 * Drives the real desktop window with simulated mouse events: it must stay frameless and on top,
 * follow a drag only while resize() last marked it draggable, and hand passData() on as a signal.
 */
#include "async.h"

#include "overlay/desktop_floating_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace tavrik::overlay {
namespace {

TEST(DesktopFloatingWindowTest, AFramelessWindowOnTopThatTheUserDragsOnlyWhileDraggable)
{
    DesktopFloatingWindow floating;
    auto* content = new QWidget;
    floating.resize({60, 60}, true);
    floating.setContent(content);
    QWidget& window = floating.window();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(content->window(), &window);
    EXPECT_EQ(window.size(), QSize(60, 60));

    window.move(100, 100);
    const auto drag = [&](QPoint by) {
        QTest::mousePress(content, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(content, QPoint(10, 10) + by);
        // Once the window has followed the pointer, the pointer is over the same window point as
        // at the press. Releasing at the moved offset instead would name a place another (40, 25)
        // further on.
        QTest::mouseRelease(content, Qt::LeftButton, {},
                            content->mapFromGlobal(window.mapToGlobal(QPoint(10, 10))));
    };
    drag({40, 25});
    EXPECT_EQ(window.pos(), QPoint(140, 125)) << "the window follows the pointer";

    floating.resize({340, 460}, false);
    EXPECT_EQ(window.size(), QSize(340, 460));
    // The position is read again after the resize, so the check depends only on the second drag.
    const QPoint fixedAt = window.pos();
    drag({40, 25});
    EXPECT_EQ(window.pos(), fixedAt) << "a fixed window stays";

    QSignalSpy data(&floating, &FloatingWindow::dataReceived);
    floating.passData(QStringLiteral("refresh"));
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data.front().front().toString(), u"refresh");
}

} // namespace
} // namespace tavrik::overlay
