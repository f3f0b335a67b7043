#include "features/shell/first_frame_reporter.h"

#include "async.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

TEST(FirstFrameReporter, ReportsOnceAlsoWhenAnOpaquePageCoversTheWindow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Like the sign-in screen: a scrolling page that paints every pixel of the window.
    auto* page = new QScrollArea(&window);
    page->setAutoFillBackground(true);
    layout->addWidget(page);
    int reports = 0;
    new FirstFrameReporter(&window, [&] { ++reports; });
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return reports == 1; }));
    window.update();
    page->viewport()->update();
    test::drainEvents();
    EXPECT_EQ(reports, 1);
}

// Like the page shown while the account syncs before the home screen's rows: its frames are not the one
// that counts.
TEST(FirstFrameReporter, WaitsForThePaintThatCounts)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* waiting = new QWidget(&window);
    waiting->setAutoFillBackground(true);
    layout->addWidget(waiting);
    auto* rows = new QWidget(&window);
    rows->setAutoFillBackground(true);
    rows->hide();
    layout->addWidget(rows);
    int reports = 0;
    new FirstFrameReporter(
        &window, [&] { ++reports; }, [&](QWidget* painted) { return painted == rows; });
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return waiting->isVisible(); }));
    test::drainEvents();
    EXPECT_EQ(reports, 0);
    rows->show();
    ASSERT_TRUE(test::waitUntil([&] { return reports == 1; }));
}

} // namespace
} // namespace tavrik::ui
