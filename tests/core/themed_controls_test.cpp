/*
 * Checks how real widgets look and behave once the application wears the theme: scroll bars, tabs,
 * the keyboard's focus frame, and the way the keyboard returns when a dialog closes. Most checks
 * render a widget to an image and read single pixels or compare two whole images, so they depend
 * on the style sheet that the fixture applies before each test. The focus tests send real key and
 * mouse events, which makes an active window a precondition. Changes of layout and of the active
 * window arrive through the event loop, so the tests drain events or wait before they look.
 */
#include "async.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/control_sheets.h"
#include "core/theme/keyboard_focus.h"
#include "core/theme/themed_app.h"
#include "features/meetings/meeting_group_header.h"
#include "features/projects/extended_fab.h"
#include "features/shared/switch_toggle.h"
#include "features/voice/voice_mic_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::drainEvents;

// The application dressed as the themed frame dresses it, and undressed again for the other tests.
class ThemedControlsTest : public ::testing::Test {
protected:
    void SetUp() override { dress(false); }
    void TearDown() override
    {
        // Everything here is global to the application and would otherwise leak into later tests.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        // The application takes ownership of the style object.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        AppColors::apply(Brightness::light, QStringLiteral("indigo"));
    }
    static void dress(bool dark)
    {
        // The palette has to be applied first, because the theme on the next line is built from
        // AppColors::current(). No accent is named, so the default one is used.
        AppColors::apply(dark ? Brightness::dark : Brightness::light, {});
        ThemedApp::applyToApplication(themeOf(AppColors::current()));
    }
};

// Asks the style where it puts one part of the bar, in the bar's own coordinates. The option is
// filled by hand because QScrollBar keeps its initStyleOption protected. The range, position and
// page step must be copied, since the style works out the handle from them.
QRect scrollBarPart(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

TEST_F(ThemedControlsTest, ScrollBarsHaveNoArrowsAndShowOnlyWhileTheContentOverflows)
{
    QScrollArea area;
    // Lets the area resize the content. Without it the content would keep its height when its
    // minimum drops to 100 below, and the bar would never go away.
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMinimumHeight(600);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    // Layout and the visibility of the bars are settled by posted events, so nothing can be
    // measured before they have run.
    drainEvents();

    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), scrollBarThickness);
    // An empty rectangle means that the style reserves no room for the arrow.
    EXPECT_TRUE(scrollBarPart(bar, QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(scrollBarPart(bar, QStyle::SC_ScrollBarSubLine).isEmpty());
    // Without arrows the handle travels the bar's whole length.
    EXPECT_EQ(scrollBarPart(bar, QStyle::SC_ScrollBarGroove).height(), bar->height());
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());

    content->setMinimumHeight(100);
    drainEvents();
    EXPECT_FALSE(bar->isVisible()) << "content that fits needs no scroll bar";
}

TEST_F(ThemedControlsTest, TabsAreTextOnThePageWithTheSelectedOneUnderlinedInTheAccent)
{
    for (const bool dark : {false, true}) {
        dress(dark);
        const AppPalette& colors = AppColors::current();
        QWidget page;
        // The page paints its own background, so a pixel near a tab's corner tells whether the tab
        // adds a fill of its own.
        page.setAutoFillBackground(true);
        auto* tabs = new QTabBar(&page);
        tabs->setExpanding(true);
        // Turns off the base line that Qt draws under a tab bar, so the bottom row read below
        // belongs to the tabs alone.
        tabs->setDrawBase(false);
        tabs->addTab(QStringLiteral("Lists"));
        tabs->addTab(QStringLiteral("Meetings"));
        page.resize(400, 60);
        tabs->setGeometry(0, 0, 400, tabs->sizeHint().height());
        page.show();
        drainEvents();

        const QImage look = page.grab().toImage();
        const QRect selected = tabs->tabRect(0);
        const QRect other = tabs->tabRect(1);
        // Two expanding tabs in 400 pixels take 200 each, so the second starts at 200 or later.
        EXPECT_GE(other.left(), 200) << "the tabs share the width";
        // Four pixels in from the corner stays clear of the centred caption.
        EXPECT_EQ(look.pixelColor(other.left() + 4, other.top() + 4), colors.background) << dark;
        EXPECT_EQ(look.pixelColor(selected.left() + 4, selected.top() + 4), colors.background) << dark;
        // The lowest row of a tab carries the line: the accent under the selected tab, the divider
        // colour under the other.
        EXPECT_EQ(look.pixelColor(selected.center().x(), selected.bottom()), colors.accent) << dark;
        EXPECT_EQ(look.pixelColor(other.left() + 4, other.bottom()), colors.divider) << dark;
    }
}

// A window whose first control is a text field, followed by the control under test.
struct FocusWindow {
    // Takes over a control made with new: it becomes a child of the window and is deleted with it.
    // Adding it after the field makes it the next stop for Tab.
    explicit FocusWindow(QWidget* control)
        : field(new QLineEdit(&window))
        , control(control)
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        control->setParent(&window);
        column->addWidget(control);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. This is an EXPECT because a fatal assertion
        // returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Renders the control and its children only, so a focus frame inside it is included while the
    // field's caret is not.
    QImage look() const { return control->grab().toImage(); }

    // Declared first because members are built in this order and the field needs the window as its
    // parent.
    QWidget window;
    QLineEdit* field;
    QWidget* control;
};

TEST_F(ThemedControlsTest, FocusFramesShowAfterTabButNotAfterAClickEvenWhenTabWasUsedBefore)
{
    // Factories instead of finished widgets, since each control is created for a FocusWindow of
    // its own, which then owns it.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> controls{
        {"tool button",
         [] {
             auto* button = new QToolButton;
             button->setText(QStringLiteral("Menu"));
             button->setAutoRaise(true);
             button->setFocusPolicy(Qt::StrongFocus);
             return button;
         }},
        {"section list",
         [] {
             // As the settings' sections: no frame, and a selection of its own colour.
             auto* list = new QListWidget;
             list->setFrameShape(QFrame::NoFrame);
             list->setStyleSheet(
                 QStringLiteral("QListWidget::item { padding: 9px 12px; border-radius: 10px; }"
                                " QListWidget::item:selected { background: #e0e4ff; }"));
             list->addItems({QStringLiteral("Account"), QStringLiteral("Language")});
             return list;
         }},
        {"switch", [] { return new SwitchToggle; }},
    };
    for (const auto& [name, make] : controls) {
        FocusWindow shown(make());
        // One Tab anywhere marks the window as driven by the keyboard.
        shown.field->setFocus();
        QTest::keyClick(shown.field, Qt::Key_Tab);
        ASSERT_TRUE(shown.control->hasFocus()) << name;
        EXPECT_TRUE(showsFocusFrame(shown.control)) << name;
        const QImage byKeyboard = shown.look();

        // Moves the focus away with the mouse, so the image taken next shows the control without
        // it.
        QTest::mouseClick(shown.field, Qt::LeftButton);
        const QImage unfocused = shown.look();
        EXPECT_NE(byKeyboard, unfocused) << name << ": the keyboard's focus shows";

        // Item views receive the mouse on their viewport, so a click sent to the list itself would
        // not reach its rows.
        auto* scrolled = qobject_cast<QAbstractScrollArea*>(shown.control);
        QTest::mouseClick(scrolled ? scrolled->viewport() : shown.control, Qt::LeftButton, {}, QPoint(8, 8));
        ASSERT_TRUE(shown.control->hasFocus()) << name;
        EXPECT_FALSE(showsFocusFrame(shown.control)) << name;
        const QImage byMouse = shown.look();
        // The click may have changed the control, for instance by selecting a row. The image is
        // therefore compared with the same control after it loses focus, not with the earlier
        // unfocused one.
        shown.control->clearFocus();
        EXPECT_EQ(byMouse, shown.look()) << name << ": a click draws no focus frame";
    }
}

// A field in its own filled box shows the keyboard's focus by its caret there; one drawn without a box,
// as an add row's, would show nothing but a blinking caret, so Tab frames it.
TEST_F(ThemedControlsTest, TabFramesAFieldWithoutABoxButNotAFieldInItsBox)
{
    auto* bare = new QLineEdit;
    // Drawing no box is what sets this field apart from the one in the window, which keeps its
    // default frame.
    bare->setFrame(false);
    FocusWindow shown(bare);
    QTest::keyClick(shown.field, Qt::Key_Tab);
    ASSERT_TRUE(bare->hasFocus());
    // The frame is a child of the focused control and is found by its object name. Its geometry is
    // in the control's coordinates, so equality with rect() means that it covers the whole
    // control.
    auto* frame = bare->findChild<QWidget*>(QStringLiteral("focusFrame"));
    ASSERT_TRUE(frame && frame->isVisible());
    EXPECT_EQ(frame->geometry(), bare->rect());

    QTest::keyClick(bare, Qt::Key_Backtab);
    ASSERT_TRUE(shown.field->hasFocus());
    // The field counts as focused by keyboard here, yet no frame widget is created for it:
    // showsFocusFrame alone does not tell whether a frame is drawn.
    EXPECT_TRUE(showsFocusFrame(shown.field));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(shown.field->findChild<QWidget*>(QStringLiteral("focusFrame")), nullptr);
}

// Offscreen, as under a window manager that gives the keyboard to no window when a dialog closes, Qt
// makes no window active by itself: the window's shortcuts and its focus frame would stay dead.
TEST_F(ThemedControlsTest, ADialogThatClosesGivesTheKeyboardBackToTheControlThatHadItBefore)
{
    auto* button = new QToolButton;
    button->setFocusPolicy(Qt::StrongFocus);
    FocusWindow shown(button);
    shown.field->setFocus();
    QTest::keyClick(shown.field, Qt::Key_Tab);
    ASSERT_TRUE(showsFocusFrame(button));

    // The second round starts from the state the first one restored, so the keyboard has to come
    // back properly both times.
    for (const bool byEscape : {true, false}) {
        const char* how = byEscape ? "closed by Escape" : "hidden";
        QDialog dialog(&shown.window);
        dialog.open();
        // Closing before the dialog has become active would prove nothing, as the keyboard would
        // never have left the window.
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &dialog; })) << how;
        // Escape goes through the dialog's reject, while hide() closes it without a result; both
        // have to hand the keyboard back.
        if (byEscape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.hide();
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &shown.window; })) << how;
        EXPECT_TRUE(button->hasFocus()) << how;
        // Having focus is not enough: the button was reached by Tab, and that must still count
        // after the dialog has gone.
        EXPECT_TRUE(showsFocusFrame(button)) << how;
    }
}

TEST_F(ThemedControlsTest, AClosingDialogLeavesTheKeyboardToAWindowThatTookIt)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A dialog closing as the next one opens in its place: the next one keeps the keyboard.
    QDialog first(&window), next(&window);
    first.open();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &first; }));
    first.hide();
    // Opened before any events run, so it is already there when a delayed return of the keyboard
    // would take place.
    next.open();
    // The test expects nothing to be taken away, which cannot be waited for; draining the events
    // gives a wrong return its chance to happen first.
    drainEvents();
    EXPECT_EQ(QApplication::activeWindow(), &next);
    next.hide();
    // With no other window in its place, the closing dialog does give the keyboard back to its
    // parent.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));

    // The user went to another window while the dialog stood open: it closing meanwhile leaves the
    // keyboard there.
    QDialog dialog(&window);
    // open() is modal to the parent window only, so the separate window below can still become
    // active.
    dialog.open();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
    QWidget elsewhere;
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    dialog.hide();
    drainEvents();
    EXPECT_EQ(QApplication::activeWindow(), &elsewhere);
}

// Controls that paint themselves leave the keyboard's focus to the one frame: two marks would disagree in
// shape and colour.
TEST_F(ThemedControlsTest, ControlsThatPaintThemselvesShowTheKeyboardsFocusOnlyByTheOneFrame)
{
    struct Control {
        const char* name;
        std::function<QWidget*()> make;
        // The expected value of the frame's onAccent property, true for the controls whose frame
        // is drawn on the accent colour.
        bool onAccent;
    };
    const std::vector<Control> controls{
        {"meeting group header",
         [] {
             auto* header = new MeetingGroupHeader([] {});
             header->setGroup(true, std::nullopt, QStringLiteral("Without a project"), QStringLiteral("2"),
                              true, QStringLiteral("Hide"));
             return header;
         },
         false},
        {"extended button",
         [] {
             auto* fab = new ExtendedFab("M4 12h16");
             fab->setText(QStringLiteral("New project"));
             return fab;
         },
         true},
        {"microphone", [] { return new VoiceMicButton; }, true},
    };
    for (const Control& control : controls) {
        FocusWindow shown(control.make());
        // Taken before Tab is used, as the reference for the control without focus.
        const QImage unfocused = shown.look();
        shown.field->setFocus();
        QTest::keyClick(shown.field, Qt::Key_Tab);
        ASSERT_TRUE(shown.control->hasFocus()) << control.name;
        auto* frame = shown.control->findChild<QWidget*>(QStringLiteral("focusFrame"));
        ASSERT_TRUE(frame && frame->isVisible()) << control.name;
        // An absent property reads as false, so the header passes whether its frame sets the
        // property or not.
        EXPECT_EQ(frame->property("onAccent").toBool(), control.onAccent) << control.name;
        // The control keeps its focus while the frame is hidden. Any difference left between the
        // two images would be a focus mark painted by the control itself.
        frame->hide();
        EXPECT_EQ(shown.look(), unfocused) << control.name << ": nothing but the frame marks the focus";
    }
}

} // namespace
} // namespace tavrik::ui
