/*
 * Tests the row of accent swatches by keyboard and through the accessibility interface, in a real
 * window with the application's theme applied. Keys go to whichever widget has the focus, so each
 * test is a walk in which a step starts where the last one ended. Moving the focus and choosing
 * are kept apart: only a choice reaches the callback, which records the name and marks the swatch.
 */
#include "async.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/keyboard_focus.h"
#include "core/theme/themed_app.h"
#include "features/appearance/accent_swatch.h"
#include "features/appearance/palette_swatches.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

// The swatch row between two buttons, in the application dressed as the themed frame dresses it; each
// choice is marked at once, as the settings screen and the picker do.
class PaletteSwatchesKeyboardTest : public ::testing::Test {
protected:
    PaletteSwatchesKeyboardTest()
        : before(new QPushButton(QStringLiteral("Before"), &window))
        , swatches(new PaletteSwatches(
              QStringLiteral("emerald"),
              [this](const QString& name) {
                  chosen.push_back(name);
                  swatches->setSelected(name);
              },
              localization, &window))
        , after(new QPushButton(QStringLiteral("After"), &window))
    {
        // Changes the style of the whole application and not just of this window, so the
        // destructor has to put it back for the tests that follow.
        ThemedApp::applyToApplication(themeOf(AppColors::current()));
        auto* column = new QVBoxLayout(&window);
        column->addWidget(before);
        column->addWidget(swatches);
        column->addWidget(after);
        window.show();
        window.activateWindow();
        // Only an active window has a focus widget, and without one press() would have nothing to
        // send its keys to.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~PaletteSwatchesKeyboardTest() override
    {
        settings.setLocale(QString());
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
    // Asks both the focus state and the visible child widget, so a frame that is due but not drawn
    // counts as missing, as does a swatch without one.
    bool framed(int index) const
    {
        auto* frame = swatches->swatch(index)->findChild<QWidget*>(QStringLiteral("focusFrame"));
        return showsFocusFrame(swatches->swatch(index)) && frame && frame->isVisible();
    }
    void press(Qt::Key key) { QTest::keyClick(focused(), key); }

    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
    std::vector<QString> chosen;
    QWidget window;
    // Members are made in the order of declaration, and Tab visits widgets in the order they were
    // made, so these three lines set the walk: before, swatches, after. The window owns them as
    // their parent.
    QPushButton* before;
    PaletteSwatches* swatches;
    QPushButton* after;
};

TEST_F(PaletteSwatchesKeyboardTest, TabEntersAtTheSelectedSwatchAndTheRowIsOneStop)
{
    before->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), swatches->swatch(2)) << "the selected emerald";
    EXPECT_TRUE(framed(2));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), after);
    // Going back enters the row at the selected swatch again, not at its last one.
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), swatches->swatch(2));
    EXPECT_TRUE(chosen.empty()) << "moving the focus chooses nothing";
}

TEST_F(PaletteSwatchesKeyboardTest, ArrowsMoveTheFrameAndSpaceOrEnterChoose)
{
    before->setFocus();
    press(Qt::Key_Tab);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), swatches->swatch(3));
    EXPECT_TRUE(framed(3));
    EXPECT_FALSE(framed(2));
    EXPECT_TRUE(chosen.empty());

    press(Qt::Key_Space);
    EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("amber")});
    EXPECT_TRUE(swatches->swatch(3)->isChecked());
    EXPECT_FALSE(swatches->swatch(2)->isChecked());

    // Two steps from swatch 3 lead to swatch 1, violet. The focus starts at the swatch just
    // chosen, since choosing does not move it.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    EXPECT_EQ(chosen.back(), u"violet");
    press(Qt::Key_Home);
    EXPECT_EQ(focused(), swatches->swatch(0));
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), swatches->swatch(0)) << "the first stays the first";
    press(Qt::Key_End);
    EXPECT_EQ(focused(), swatches->swatch(6));
    // Enter is the key of the number pad and Return the main one; Qt tells them apart, so both are
    // tried.
    press(Qt::Key_Enter);
    EXPECT_EQ(chosen.back(), u"graphite");
    // Space, Return and Enter chose once each; the arrows, Home and End added nothing.
    EXPECT_EQ(chosen.size(), 3u);
}

TEST_F(PaletteSwatchesKeyboardTest, ArrowsFollowTheRowsDirectionInArabic)
{
    settings.setLocale(QStringLiteral("ar"));
    // The new language reaches the row through events, so its direction is read only after they
    // are handled.
    test::drainEvents();
    ASSERT_EQ(swatches->layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(swatches->swatch(0)->x(), swatches->swatch(1)->x()) << "indigo at the right edge";
    swatches->swatch(2)->setFocus(Qt::TabFocusReason);
    // In a row that runs from the right, Left goes forward: 2 to 3. Right then goes back twice, 3
    // to 1.
    press(Qt::Key_Left);
    EXPECT_EQ(focused(), swatches->swatch(3));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(focused(), swatches->swatch(1));
}

TEST_F(PaletteSwatchesKeyboardTest, EachSwatchIsNamedAndMarkedForAssistiveTechnology)
{
    const auto nameOf = [&](int index) {
        // Reads the name afresh at each call, so the same lambda shows the new name after the
        // language changes.
        return QAccessible::queryAccessibleInterface(swatches->swatch(index))->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(1), u"Violet");
    EXPECT_EQ(swatches->swatch(1)->toolTip(), u"Violet");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(swatches->swatch(1))->role(), QAccessible::RadioButton);
    // Emerald, swatch 2, is the one selected at the start, so it alone of the two reports itself
    // as checked.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(swatches->swatch(2))->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(swatches->swatch(1))->state().checked);
    settings.setLocale(QStringLiteral("ar"));
    test::drainEvents();
    EXPECT_EQ(nameOf(1), u"بنفسجي");
    EXPECT_EQ(swatches->swatch(5)->toolTip(), u"أزرق مخضر");
}

} // namespace
} // namespace tavrik::ui
