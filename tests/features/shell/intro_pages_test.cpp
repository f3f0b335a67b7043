#include "../shared/motion_fakes.h"

#include "core/l10n/localization.h"
#include "data/domain/settings.h"
#include "features/onboarding/intro_dialog.h"
#include "features/onboarding/swipe_pages.h"
#include "features/shared/anim_frame.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

namespace tavrik::ui {
namespace {

class IntroPagesTest : public ::testing::Test {
protected:
    void open(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        dialog = std::make_unique<IntroDialog>(localization);
        dialog->setLayoutDirection(direction);
        dialog->show();
    }

    SwipePages& pages() { return *dialog->pages(); }
    QVariantAnimation& move() { return *pages().findChild<QVariantAnimation*>(); }
    QWidget* page(int index) { return pages().findChildren<QWidget*>(Qt::FindDirectChildrenOnly).at(index); }

    // Where the mouse takes hold of the pages: on the body text of the page in view.
    QPoint holdPoint()
    {
        const QLabel* body = page(dialog->currentPage())->findChild<QLabel*>(QStringLiteral("introBody"));
        return body->mapTo(dialog.get(), body->rect().center());
    }

    // Drags across the pages with the left button held, in a few steps; lets go unless told to hold on.
    // Through the window system, so the press lands on whatever lies under it, as a user's does.
    void drag(int across, bool letGo = true)
    {
        QWindow* window = dialog->windowHandle();
        heldAt = holdPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, heldAt);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window, heldAt + QPoint(across * step / 4, 0));
        if (letGo)
            letGoAt(across);
    }
    void letGoAt(int across)
    {
        QTest::mouseRelease(dialog->windowHandle(), Qt::LeftButton, {}, heldAt + QPoint(across, 0));
    }

    // Runs the move of the pages to its end, as the animation timer would.
    void finishMove()
    {
        if (move().state() != QAbstractAnimation::Stopped)
            move().setCurrentTime(move().duration());
    }

    QPushButton* button(const QString& text)
    {
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    bool shows(const QString& text) { return button(text) && button(text)->isVisible(); }

    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<IntroDialog> dialog;
    QPoint heldAt;
};

// The next page lies to the right in English, so the mouse drags it in leftwards; in Arabic the other way.
TEST_F(IntroPagesTest, ThePagesFollowADragAndTurnWithAnEaseOut)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        open(direction);
        const int forward = direction == Qt::LeftToRight ? -1 : 1;
        const int width = pages().width();
        ASSERT_GT(width, 200);

        drag(forward * width / 4, false);
        EXPECT_NEAR(pages().position(), 0.25, 0.01) << direction;
        EXPECT_NEAR(page(1)->x(), -forward * width * 0.75, 1) << "the second page shows its edge";
        EXPECT_EQ(dialog->currentPage(), 0);

        letGoAt(forward * width / 4);
        ASSERT_EQ(move().state(), QAbstractAnimation::Running) << "it moves on from where it was let go";
        EXPECT_EQ(move().duration(), 250);
        move().pause();
        move().setCurrentTime(125);
        EXPECT_NEAR(pages().position(), 0.25 + 0.75 * cubicBezierEasing(0, 0, 0.58, 1, 0.5), 0.01)
            << "half-way in time it is further than half-way: an ease-out";
        EXPECT_EQ(dialog->currentPage(), 1) << "the dots and buttons follow half-way";
        finishMove();
        EXPECT_EQ(pages().position(), 1.0);
        EXPECT_EQ(page(1)->x(), 0);

        // A drag of a few pixels goes back to where it was; a fifth of a page back turns back.
        drag(forward * width / 12);
        finishMove();
        EXPECT_EQ(pages().position(), 1.0) << direction;
        drag(-forward * width / 5);
        finishMove();
        EXPECT_EQ(pages().position(), 0.0) << direction;

        // Past either end the pages stay put.
        drag(-forward * width / 2);
        finishMove();
        EXPECT_EQ(pages().position(), 0.0);
        dialog->goToPage(2);
        finishMove();
        drag(forward * width / 2);
        finishMove();
        EXPECT_EQ(dialog->currentPage(), 2);
    }
}

TEST_F(IntroPagesTest, NextMovesThePagesWithTheSameEaseOut)
{
    open();
    QTest::mouseClick(button(QStringLiteral("Next")), Qt::LeftButton);
    EXPECT_EQ(pages().position(), 0.0) << "it does not jump";
    ASSERT_EQ(move().state(), QAbstractAnimation::Running);
    EXPECT_EQ(move().endValue().toDouble(), 1.0);
    EXPECT_TRUE(shows(QStringLiteral("Next")));
    finishMove();
    EXPECT_EQ(dialog->currentPage(), 1);
    dialog->goToPage(2);
    finishMove();
    EXPECT_FALSE(shows(QStringLiteral("Next")));
    EXPECT_TRUE(shows(QStringLiteral("Add sample tasks")));
}

TEST_F(IntroPagesTest, UnderReducedAnimationThePagesTurnAtOnce)
{
    test::FakeTimerFactory timers;
    test::VirtualMotion motion{timers};
    motion.reduced.set(true);
    open();
    dialog->goToPage(1);
    EXPECT_EQ(pages().position(), 1.0);
    drag(-pages().width() / 4);
    EXPECT_EQ(pages().position(), 2.0);
    EXPECT_EQ(move().state(), QAbstractAnimation::Stopped);
}

} // namespace
} // namespace tavrik::ui
