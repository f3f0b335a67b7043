/*
 * Checks that Enter presses a focused button just as Space does, and that it keeps its own meaning
 * elsewhere. Each fixture installs the application-wide watch for its lifetime; the tests then
 * give a control the focus, send it the key and count the signals. Plain widgets cover the rules
 * for inputs, check boxes, dialogs, modifiers and a held key, and the home and project screens
 * show that real buttons act on the key. Focus comes first in each step, since a key goes to the
 * focused widget of the active window.
 */
#include "../home/home_fixture.h"
#include "../projects/projects_fixture.h"
#include "async.h"

#include "features/home/home_screen.h"
#include "features/home/main_section.h"
#include "features/project_tasks/project_update_dialog.h"
#include "features/projects/extended_fab.h"
#include "features/projects/project_screen.h"
#include "features/shared/button_enter_key.h"
#include "features/shared/section_bar.h"
#include "features/shared/shell_menu_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

struct EnterKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// The keypad's key has a code of its own and always carries the keypad modifier, so the watch
// cannot simply ask for no modifiers at all.
const EnterKey enterKeys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                              {"the keypad's Enter", Qt::Key_Enter, Qt::KeypadModifier}};

// The watch as main installs it, taken off again so that no other test runs under it.
class EnterWatch {
public:
    EnterWatch()
        : m_watch(pressButtonsWithEnter(*qApp))
    {
    }
    // Deleting the object also takes it off the application as an event filter.
    ~EnterWatch() { delete m_watch; }

private:
    QObject* m_watch;
};

// The window has to be active before the widget can really hold the focus, and both take effect
// only after events have run, hence the two waits.
void focusIn(QWidget& window, QWidget* widget)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return widget->hasFocus(); }));
}

// Plain controls in a window and in a dialog with a default button.
class ButtonEnterKeyTest : public ::testing::Test {
protected:
    ButtonEnterKeyTest()
    {
        // The widgets are created without a parent by the member initialisers. Adding them to a
        // layout hands them to the window, which deletes them, so the fixture keeps plain
        // pointers.
        auto* column = new QVBoxLayout(&window);
        for (QWidget* widget : std::initializer_list<QWidget*>{tool, push, chip, check, field, holder})
            column->addWidget(widget);
        // A checkable button toggles when pressed; it must still report a single click.
        chip->setCheckable(true);
        new QVBoxLayout(holder);
        holder->layout()->addWidget(inner);
        window.show();

        auto* rows = new QVBoxLayout(&dialog);
        rows->addWidget(dialogTool);
        rows->addWidget(ok);
        // The default button is what Enter presses in a dialog, wherever the focus is among its
        // buttons.
        ok->setDefault(true);
    }
    void press(QWidget* target, const EnterKey& key)
    {
        focusIn(*target->window(), target);
        // The key goes to whatever holds the focus, as from a real keyboard, and not straight to
        // the target.
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);
    }

    EnterWatch watch;
    QWidget window;
    QToolButton* tool = new QToolButton;
    QPushButton* push = new QPushButton(QStringLiteral("Push"));
    QToolButton* chip = new QToolButton;
    QCheckBox* check = new QCheckBox(QStringLiteral("Check"));
    QLineEdit* field = new QLineEdit;
    // A button that holds an input of its own.
    QPushButton* holder = new QPushButton;
    QLineEdit* inner = new QLineEdit;
    QDialog dialog;
    QToolButton* dialogTool = new QToolButton;
    QPushButton* ok = new QPushButton(QStringLiteral("OK"));
};

TEST_F(ButtonEnterKeyTest, EnterPressesAFocusedPushOrToolButtonOnceAsSpaceDoes)
{
    for (const EnterKey& key : enterKeys) {
        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{tool, push, chip}) {
            SCOPED_TRACE(std::string(key.name) + " on " + button->metaObject()->className());
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            press(button, key);
            EXPECT_EQ(clicked.count(), 1);
        }
    }

    // Held down, the window system repeats the key: still one press, on the release.
    QSignalSpy clicked(tool, &QAbstractButton::clicked);
    focusIn(window, tool);
    QTest::keyPress(tool, Qt::Key_Return);
    EXPECT_TRUE(tool->isDown());
    for (const QEvent::Type type :
         {QEvent::KeyRelease, QEvent::KeyPress, QEvent::KeyRelease, QEvent::KeyPress}) {
        // The last argument marks the event as a repeat. A held key arrives as pairs of release
        // and press, and the watch must not take such a release for the real one.
        QKeyEvent repeat(type, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(tool, &repeat);
    }
    // Four repeated events and no click yet; the button stays down until the release that is not a
    // repeat.
    EXPECT_EQ(clicked.count(), 0);
    QTest::keyRelease(tool, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(tool->isDown());
}

TEST_F(ButtonEnterKeyTest, EnterKeepsItsMeaningInInputsCheckBoxesDialogsAndWithModifiers)
{
    QSignalSpy fieldReturned(field, &QLineEdit::returnPressed);
    QSignalSpy innerReturned(inner, &QLineEdit::returnPressed);
    QSignalSpy toolClicked(tool, &QAbstractButton::clicked);
    QSignalSpy holderPressed(holder, &QAbstractButton::pressed);
    QSignalSpy okClicked(ok, &QAbstractButton::clicked);
    QSignalSpy dialogToolClicked(dialogTool, &QAbstractButton::clicked);
    dialog.show();
    for (const EnterKey& key : enterKeys) {
        SCOPED_TRACE(key.name);
        press(check, key);
        EXPECT_FALSE(check->isChecked()) << "a check box takes Space only";
        press(field, key);
        // A line edit passes Enter on to its parent after it has reported it, and here that parent
        // is a button. The holder's count below shows that the key is not used a second time.
        press(inner, key);
        press(dialogTool, key);
    }
    // Two keys, each pressed once, make the two expected in each of the counts that are not zero.
    EXPECT_EQ(fieldReturned.count(), 2);
    EXPECT_EQ(innerReturned.count(), 2);
    EXPECT_EQ(holderPressed.count(), 0) << "an input's Enter is not its holder's";
    EXPECT_EQ(okClicked.count(), 2) << "in a dialog, Enter presses the default button";
    EXPECT_EQ(dialogToolClicked.count(), 0);

    // The same button that answers a plain Enter is given the focus again, so the modifier alone
    // must keep it from being pressed.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        focusIn(window, tool);
        QTest::keyClick(tool, Qt::Key_Return, modifier);
    }
    EXPECT_EQ(toolClicked.count(), 0) << "a modified Enter is some other key's";
}

// The title bar's and the main section's buttons on the Today tab.
class HomeButtonsEnterTest : public test::HomeFixture {
protected:
    EnterWatch watch;
    // Declared last, so the window and the screen in it are destroyed before the watch and before
    // the services of the base fixture.
    QWidget window;
};

TEST_F(HomeButtonsEnterTest, EnterPressesTheTitleBarAndSectionButtons)
{
    // Stored before the screen is built, as the add button waited for below belongs to the main
    // list.
    makeMainList();
    window.resize(900, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* screen = new HomeScreen(appServices(), log.hooks(), false, &window);
    layout->addWidget(screen);
    window.show();
    // The main list read, the add button is the one that adds.
    ASSERT_TRUE(waitUntil([&] {
        BarButton* add = screen->mainSection()->addButton();
        return add->isVisible() && add->focusPolicy() != Qt::NoFocus;
    }));
    // The add button must stay last: its press moves the focus into the add field, and the check
    // after the inner loop relies on that. A button that is not found is null here and is caught
    // in the loop.
    const std::vector<QAbstractButton*> buttons{
        window.findChild<ShellMenuButton*>(), window.findChild<QToolButton*>(QStringLiteral("searchAction")),
        window.findChild<QToolButton*>(QStringLiteral("appMenuButton")), screen->mainSection()->addButton()};
    for (const EnterKey& key : enterKeys) {
        for (QAbstractButton* button : buttons) {
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(std::string(key.name) + " on " + button->metaObject()->className());
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            focusIn(window, button);
            QTest::keyClick(button, key.key, key.modifiers);
            EXPECT_EQ(clicked.count(), 1);
            // The menu button opens a popup, which would catch the keys meant for the next button,
            // so it is closed at once. The other buttons open none.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                EXPECT_EQ(menu->objectName(), u"appMenu");
                menu->close();
            }
            // Lets the closing of the menu and any move of the focus finish before the next button
            // takes it.
            drainEvents();
        }
        EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr)
            << "the add button's press moved the focus to the add field";
    }
}

class PostUpdateEnterTest : public test::ProjectsFixture {
protected:
    EnterWatch watch;
    QWidget window;
};

TEST_F(PostUpdateEnterTest, EnterOnPostUpdateOpensItsDialog)
{
    // The project has to be in place before its screen is opened, because the screen loads it by
    // this id.
    putProject(QStringLiteral("p"), QStringLiteral("Apollo"));
    auto* screen = new ProjectScreen(appServices(), QStringLiteral("p"), false, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(screen);
    window.resize(900, 900);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    for (const EnterKey& key : enterKeys) {
        SCOPED_TRACE(key.name);
        focusIn(window, screen->postUpdateButton());
        QTest::keyClick(screen->postUpdateButton(), key.key, key.modifiers);
        ASSERT_TRUE(waitUntil([] { return openProjectUpdateDialog() != nullptr; }));
        openProjectUpdateDialog()->reject();
        // Rejecting only closes the dialog and leaves its deletion for later. The pending deletion
        // is carried out now, as otherwise the second key's wait could be satisfied by the first
        // key's dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(openProjectUpdateDialog(), nullptr);
    }
}

} // namespace
} // namespace tavrik::ui
