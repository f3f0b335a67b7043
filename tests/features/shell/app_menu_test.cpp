/*
 * Exercises the application menu on a real service container: its entries and their order, the
 * pages they open, the import of a text file as a note, the floating bubble and the help dialog. A
 * test acts either through the QMenu that buildMenu returns or by passing an entry's value to
 * choose, then reads the result from the router, the notes table, the toast or the dialog. The
 * file dialog is replaced through a constructor argument and the desktop through its provider.
 * Tests that switch the language run the pending events before they build widgets, and set it back
 * to English at the end.
 */
#include "shell_fixture.h"

#include "core/desktop_windows.h"
#include "core/routing/router.h"
#include "features/app_menu/app_menu.h"
#include "features/app_menu/help_dialog.h"
#include "features/export/text_import.h"
#include "features/shared/master_detail.h"
#include "features/shared/toast.h"
#include "features/sync/sync_label.h"
#include "platform/sql/connection.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QGlyphRun>
#include <QTextLayout>

namespace tavrik::ui {
namespace {

class AppMenuTest : public ::testing::Test, public test::ShellFixture {
protected:
    void SetUp() override
    {
        // The sign-in is stored first so that loadTokens has something to read, and the session is
        // marked as logged in only once the tokens are there.
        storeSignIn();
        test::await(appServices->apiClientProvider.read().loadTokens());
        appServices->loggedInProvider.set(true);
    }
    Router& router() { return appServices->routerProvider.read(); }

    // Every note of the store as "id title|body".
    QStringList storedNotes()
    {
        return test::await(appServices->databaseProvider.read().run([](sql::Connection& db) {
            QStringList notes;
            for (const sql::Row& row : db.select(QStringLiteral("SELECT id, title, body FROM notes")))
                notes << row.text(0) + u' ' + row.text(1) + u'|' + row.text(2);
            return notes;
        }));
    }
};

// Stands in for the file dialog: hands over the given file, or nothing as when cancelled.
TextFilePicker pickerGiving(std::optional<PickedTextFile> file)
{
    // Calls done before it returns, so the caller needs no event loop to get its answer. The file
    // is captured by value, as the picker outlives this function's argument.
    return [file](QWidget*, const TextFilePickHandler& done) { done({file, std::nullopt}); };
}

TEST_F(AppMenuTest, ItemsInOrderAndTheScreensTheyOpen)
{
    QWidget host;
    AppMenuButton button(*appServices, &host);
    EXPECT_EQ(button.toolTip(), u"Help & shortcuts");
    // Declared after the button and so destroyed before it; a menu that is a child of the button
    // leaves its parent then and is not deleted twice.
    std::unique_ptr<QMenu> menu(button.buildMenu());
    QStringList texts;
    QStringList values;
    for (QAction* action : menu->actions()) {
        // As shown: "&&" stands for one "&", not for a mnemonic.
        texts << QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        values << action->data().toString();
    }
    EXPECT_EQ(texts, (QStringList{"Daily & weekly review", "Import note from .md file…", "Archive",
                                  "Settings", "Floating bubble", "Help & shortcuts", "Sign out"}));
    // The entries stand in the same order as values(), which is what lets the loop below find an
    // action by the index of its value.
    EXPECT_EQ(values, AppMenuButton::values());

    for (const char* route : {"review", "archive", "settings"}) {
        menu->actions().at(int(AppMenuButton::values().indexOf(QLatin1String(route))))->trigger();
        EXPECT_EQ(router().currentPath(), u'/' + QLatin1String(route));
    }
}

TEST_F(AppMenuTest, RowsStand48HighAndTheArabicImportItemShowsTheExtensionInOrder)
{
    appServices->settings.setLocale(QStringLiteral("ar"));
    test::drainEvents();
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    AppMenuButton button(*appServices, &host);
    std::unique_ptr<QMenu> menu(button.buildMenu());
    // The menu is shown so that its entries are laid out before their heights are measured.
    menu->popup(QPoint(0, 0));
    test::drainEvents();
    for (QAction* action : menu->actions())
        EXPECT_EQ(menu->actionGeometry(action).height(), 48);

    // Laid out right to left as the menu draws it: the ellipsis, then ".md" read left to right, then
    // the Arabic words.
    const QString text = menu->actions().at(1)->text();
    QTextLayout layout(text, menu->font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    // Wide enough to hold the whole entry on one line, so that left edges can be compared with
    // each other.
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    const int dot = int(text.indexOf(QStringLiteral(".md")));
    ASSERT_GT(dot, 0);
    // Left edge of the glyph drawn for the character at that position in the text, or -1 if it
    // yields none. Positions follow the order of the text, edges the order on screen, and the
    // checks below compare the two.
    const auto leftOf = [&](qsizetype at) {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(at), 1);
        return runs.isEmpty() ? -1.0 : runs.front().boundingRect().left();
    };
    EXPECT_LT(leftOf(dot), leftOf(dot + 1));
    EXPECT_LT(leftOf(dot + 1), leftOf(dot + 2));
    EXPECT_LT(leftOf(text.indexOf(u'…')), leftOf(dot)) << "the ellipsis ends the item on the left";
    // The word has three letters, so +2 is its last one, which stands leftmost when read from the
    // right and is thus the letter next to the extension. From left to right the whole chain is
    // the ellipsis, the dot, "m", "d" and then this letter.
    EXPECT_LT(leftOf(dot + 2), leftOf(text.indexOf(QStringLiteral("ملف")) + 2))
        << "the extension follows the Arabic word for file";
    menu->close();
    appServices->settings.setLocale(QStringLiteral("en"));
}

TEST_F(AppMenuTest, ImportedNoteOpensInThePaneOrAsAPage)
{
    const PickedTextFile file{QStringLiteral("Plan.md"), QStringLiteral("# Plan\n\nstep one\n")};
    // At 900 the tab shows two panes and the note opens beside the master; at 899 its page is pushed.
    for (const int width : {900, 899}) {
        // Filled in when the router builds the "/" page. Both are declared before the router
        // because its route functions write to them by reference.
        AppMenuButton* button = nullptr;
        MasterDetailTab* tab = nullptr;
        std::vector<Route> routes{
            {QStringLiteral("/"),
             [&](const RouteMatch&) -> QWidget* {
                 auto* master = new QWidget;
                 button = new AppMenuButton(*appServices, master, pickerGiving(file));
                 tab = new MasterDetailTab(
                     master,
                     {QStringLiteral(":/assets/empty_lists.svg"),
                      [](const AppLocalizations& l) { return l.detailSelectListOrNote(); }},
                     [](const DetailTarget&) { return new QWidget; },
                     appServices->localizationProvider.read(), appServices->settings);
                 return tab;
             }},
            {QStringLiteral("/:kind/:id"), [](const RouteMatch&) -> QWidget* { return new QWidget; }},
        };
        Router shown(
            routes, [](const QString&) { return std::nullopt; },
            [](const RouteMatch&) { return new QWidget; });
        shown.resize(width, 600);
        shown.show();
        QCoreApplication::processEvents();
        ASSERT_NE(button, nullptr);
        // The store is kept across the two passes, so the second begins with the note of the
        // first: before is 0 at width 900 and 1 at 899. Hence the check for one more note and not
        // for exactly one.
        const int before = int(storedNotes().size());

        button->choose(QStringLiteral("import_md"));
        // The note shows up in one of two places: as a new path when a page is pushed, or as the
        // current target of the second pane while the path stays "/". At 899 twoPanes() is null,
        // so it is tested before use.
        ASSERT_TRUE(test::waitUntil(
            [&] { return shown.currentPath() != u"/" || (tab->twoPanes() && tab->twoPanes()->current()); }));
        const QStringList notes = storedNotes();
        ASSERT_EQ(notes.size(), before + 1);
        const QString created = notes.last();
        // An id holds no space, so the first space ends it, and section from 1 on keeps the rest,
        // including the spaces in title and body.
        const QString id = created.section(u' ', 0, 0);
        // The heading "# Plan" becomes the title, and neither it nor the blank line after it stays
        // in the body.
        EXPECT_EQ(created.section(u' ', 1), u"Plan|step one\n");
        if (width == 900) {
            EXPECT_EQ(tab->twoPanes()->current(), (DetailTarget{QStringLiteral("note"), id}));
            EXPECT_EQ(shown.currentPath(), u"/");
        } else {
            EXPECT_EQ(tab->twoPanes(), nullptr);
            EXPECT_EQ(shown.currentPath(), QStringLiteral("/note/") + id);
        }
    }
}

TEST_F(AppMenuTest, CancelledImportChangesNothing)
{
    QWidget host;
    AppMenuButton button(*appServices, &host, pickerGiving(std::nullopt));
    button.choose(QStringLiteral("import_md"));
    test::drainEvents();
    EXPECT_TRUE(storedNotes().isEmpty());
}

// The main window's desktop, which only counts the floating bubbles it is asked to start.
class BubbleStartingDesktop final : public DesktopWindows {
public:
    QFuture<void> openSticky(const QString&, const std::optional<QString>&) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> refreshTray() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> setLaunchAtStartup(bool) override { return QtFuture::makeReadyFuture(); }
    QFuture<bool> isLaunchAtStartup() override { return QtFuture::makeReadyFuture(false); }
    bool startFloatingBubble() override
    {
        // Counted before the answer is given, so a refused start counts as a request too.
        ++starts;
        return startable;
    }

    bool startable = true;
    int starts = 0;
};

TEST_F(AppMenuTest, TheFloatingBubbleEntryStartsTheBubbleOrSaysWhyItCannotInTheInterfaceLanguage)
{
    struct Case {
        const char* language;
        bool desktop;
        bool startable;
        std::optional<QString> message;
    };
    const QString failedEn = QStringLiteral("The floating bubble could not be started.");
    const QString failedAr = QStringLiteral("تعذّر تشغيل الفقاعة العائمة.");
    // With no desktop at all the user gets the same message as with one that refuses, and a start
    // that succeeds shows none.
    const std::vector<Case> cases{
        {"en", true, true, std::nullopt},
        {"en", true, false, failedEn},
        {"ar", true, false, failedAr},
        {"en", false, true, failedEn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.desktop ? " desktop" : " no desktop") +
                     (c.startable ? " startable" : " unstartable"));
        appServices->settings.setLocale(QString::fromLatin1(c.language));
        test::drainEvents();
        // Lives for one pass only, so the provider is set back to null at the end of the pass and
        // never keeps a pointer to a destroyed desktop.
        BubbleStartingDesktop desktop;
        desktop.startable = c.startable;
        appServices->desktopProvider.set(c.desktop ? &desktop : nullptr);
        QWidget host;
        host.resize(400, 300);
        host.show();
        AppMenuButton button(*appServices, &host);
        const QString before = router().currentPath();
        button.choose(QStringLiteral("overlay"));
        test::drainEvents();
        EXPECT_EQ(desktop.starts, c.desktop ? 1 : 0);
        Toast* toast = Toast::current(&host);
        // No toast becomes an empty optional, so the successful case compares with "no message" by
        // the same line as the others.
        EXPECT_EQ(toast ? std::optional(toast->text()) : std::nullopt, c.message);
        EXPECT_EQ(router().currentPath(), before) << "the main window stays where it was";
        appServices->desktopProvider.set(nullptr);
    }
    appServices->settings.setLocale(QStringLiteral("en"));
}

TEST_F(AppMenuTest, HelpListsTheShortcutsAndTipsAndClosesWithItsButton)
{
    QWidget host;
    host.show();
    AppMenuButton button(*appServices, &host);
    button.choose(QStringLiteral("help"));
    auto* dialog = host.findChild<HelpDialog*>();
    ASSERT_NE(dialog, nullptr);
    const auto keys = dialog->findChildren<QLabel*>(QStringLiteral("helpKey"));
    ASSERT_EQ(keys.size(), 10);
    EXPECT_EQ(keys.first()->text(), u"Ctrl + N");
    EXPECT_EQ(keys.last()->text(), u"Esc");
    EXPECT_EQ(keys.first()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialog->findChildren<QLabel*>(QStringLiteral("helpTip")).size(), 5);
    // Turns null when the dialog is destroyed. Waiting on it proves that the close button gets rid
    // of the dialog and does not merely hide it.
    QPointer<HelpDialog> guard(dialog);
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("helpClose")), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return guard.isNull(); }));
}

TEST_F(AppMenuTest, TitleBarActionsAndPaneCloseButton)
{
    QWidget host;
    // Each call builds a new widget and the search stays inside it, so what earlier calls left on
    // the host is not counted.
    EXPECT_EQ(tabBarActions(*appServices, &host)->findChildren<SyncLabel*>().size(), 1);
    EXPECT_TRUE(tabBarActions(*appServices, &host, false)->findChildren<SyncLabel*>().isEmpty());
    EXPECT_EQ(tabBarActions(*appServices, &host)->findChildren<AppMenuButton*>().size(), 1);
    // The host lies in no pane, so there is nothing to close and no button is made.
    EXPECT_EQ(paneCloseAction(&host, appServices->localizationProvider.read(), &host), nullptr);
}

} // namespace
} // namespace tavrik::ui
