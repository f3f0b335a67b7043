/*
 * Opens screen after screen of the running app and changes theme and language while each is open,
 * checking that its texts stay readable and that none stays English under Arabic. The change goes
 * through the app's settings, is repeated for each entry of looks, and ends in light English
 * before the next screen. The tests share a list, a task and a note, stored after sign-in, whose
 * ids form the page paths. The last test also checks that a dialog keeps its typed text.
 */
#include "readable_contrast.h"
#include "scenario_fixture.h"

#include "core/theme/theme_cross_fade.h"
#include "features/archive/archive_screen.h"
#include "features/calendar/calendar_screen.h"
#include "features/home/home_screen.h"
#include "features/home/lists_screen.h"
#include "features/lists/list_screen.h"
#include "features/meetings/meetings_screen.h"
#include "features/notes/note_screen.h"
#include "features/project_tasks/project_update_dialog.h"
#include "features/review/review_screen.h"
#include "features/search/search_screen.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_screen.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "features/shared/bottom_sheet.h"
#include "features/shell/shell_tabs.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_screen/task_screen.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/task_row_layout.h"
#include "features/tasks/task_rows_view.h"
#include "features/voice/voice_sheet.h"
#include "l10n/gen/app_localizations_ar.h"
#include "l10n/gen/message_samples.h"

#include <QPlainTextEdit>
#include <QToolButton>

namespace tavrik::ui {
namespace {

// The language is a locale code: it is handed to the settings as it stands and compared with "ar"
// to decide whether the search for English texts applies.
struct Look {
    domain::ThemeMode mode;
    const char* language;
};

// From light to dark in English, then back to light in Arabic: each change made while the screen is open.
const Look looks[] = {
    {domain::ThemeMode::dark, "en"},
    {domain::ThemeMode::light, "ar"},
};

// The English texts of the catalogue that Arabic words differently: any of them on an Arabic screen
// was set once and missed the change of language.
QSet<QString> englishOnlyTexts()
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    QSet<QString> texts;
    for (const test::MessageSample& sample : test::messageSamples()) {
        const QString english = sample.render(en);
        // Three kinds of text are left out: those with inserted values, since the screen may show
        // other values than the sample; those equal in both languages, which prove nothing; and
        // those of one or two characters, so "OK" would be skipped. The case folding must match
        // the one in englishLeftOver.
        if (sample.insertedValues.isEmpty() && english != sample.render(ar) && english.size() > 2)
            texts.insert(english.toCaseFolded());
    }
    return texts;
}

class LiveLookScenarioTest : public ScenarioFixture {
protected:
    // Changes the look as the settings do, while the screen stays open, and lets the fade of the old
    // colours end at once.
    void apply(const Look& look)
    {
        appServices->settings.setThemeMode(look.mode);
        appServices->settings.setLocale(QString::fromLatin1(look.language));
        // The first drain lets the widgets take the new look and start their fades; only then is
        // there a fade to delete. The second settles what the deletion leaves, so that the check
        // sees the new colours alone.
        test::drainEvents();
        for (QWidget* window : QApplication::topLevelWidgets())
            qDeleteAll(window->findChildren<ThemeCrossFade*>());
        test::drainEvents();
    }

    // Covers the visible labels, buttons and line edits of all windows, the last by their
    // placeholder, as their text is the user's. Any other widget leaves the text empty, which
    // cannot match because the set holds only texts longer than two characters. A match needs the
    // whole text, case aside, so an English word inside a longer text is not found.
    QStringList englishLeftOver() const
    {
        static const QSet<QString> english = englishOnlyTexts();
        QStringList found;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* field = qobject_cast<QLineEdit*>(widget))
                text = field->placeholderText();
            if (english.contains(text.toCaseFolded()))
                found << QStringLiteral("%1 \"%2\"").arg(test::contrast_detail::describe(widget), text);
        }
        return found;
    }

    // Every look in turn over what is open; each time every text is readable and, in Arabic, none is
    // left in English.
    void expectEveryLookReadable(const char* screen, const std::function<void()>& between = {})
    {
        for (const Look& look : looks) {
            apply(look);
            if (between)
                between();
            const test::ContrastReport report = test::checkContrastOnScreen();
            const std::string where = std::string(screen) + ", " + look.language +
                                      (look.mode == domain::ThemeMode::dark ? " dark" : " light");
            // A blank screen has nothing unreadable and would pass the next check, so at least two
            // texts must have been looked at.
            EXPECT_GE(report.checked, 2) << where << ": the screen shows no texts";
            EXPECT_TRUE(report.unreadable.empty()) << where << test::describe(report.unreadable);
            // QByteArray compares the characters, where == on two plain pointers would compare
            // addresses.
            if (QByteArray(look.language) == "ar") {
                EXPECT_TRUE(englishLeftOver().isEmpty())
                    << where << ": " << englishLeftOver().join(u", ").toStdString();
            }
        }
        // Back in light English, the next screen sees real changes: its first look alters the
        // theme, light to dark, and its second both theme and language, dark to light and "en" to
        // "ar".
        apply({domain::ThemeMode::light, "en"});
    }

    // Goes home first, so that a path is pushed over home and not over the screen opened before:
    // for "/task/" with an id the router gets "/" and then that path, for "/" only the first call.
    // The result is null if the screen does not appear in time, so callers check it before use.
    template <class Screen>
    Screen* open(const QString& path)
    {
        router().go(QStringLiteral("/"));
        if (path != u"/")
            router().push(path);
        Screen* screen = nullptr;
        test::waitUntil([&] { return (screen = shownWidget<Screen>()) != nullptr; });
        test::drainEvents();
        return screen;
    }

    ::testing::AssertionResult chooseTabFromHome(const QString& key)
    {
        router().go(QStringLiteral("/"));
        auto result = chooseTab(key);
        test::drainEvents();
        return result;
    }
    // Signed in as main starts, with a list of two tasks, a note and a meeting to look at.
    void signInWithSomethingToShow()
    {
        startAsMain();
        root->resize(1280, 900);
        ASSERT_TRUE(test::waitUntil([&] { return shownWidget<LoginScreen>() != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
        ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
        makeSomethingToShow();
    }

    // Call this after startAsMain and the sign-in. It is separate from signInWithSomethingToShow
    // because the first test signs in by itself. Each creation is awaited, so the ids can be used
    // as soon as this returns.
    void makeSomethingToShow()
    {
        repo::Repository& repository = appServices->repositoryProvider.read();
        groceries = test::await(repository.createList(QStringLiteral("Groceries")));
        milk = test::await(repository.createTask(groceries.id, QStringLiteral("Oat milk")));
        test::await(repository.createTask(groceries.id, QStringLiteral("Bread")));
        note = test::await(
            repository.createNote(QStringLiteral("Weekly sync"),
                                  {.body = QStringLiteral("# Agenda\n\n- [ ] budget\n\nPlain words.")}));
        test::await(repository.createNote(QStringLiteral("Standup"), {.kind = QStringLiteral("meeting")}));
        test::drainEvents();
    }

    db::TaskList groceries;
    db::Task milk;
    db::Note note;
};

// The screens are visited in three runs, so that each stays well within a test's time on a small machine.
TEST_F(LiveLookScenarioTest, TheSignInAndTheTabsStayReadableAndTranslatedThroughLiveChangesOfLook)
{
    // Starts by itself and not through signInWithSomethingToShow, which would have left the
    // sign-in screen behind before the first check.
    startAsMain();
    root->resize(1280, 900);
    ASSERT_TRUE(test::waitUntil([&] { return shownWidget<LoginScreen>() != nullptr; }));
    expectEveryLookReadable("sign-in");
    ASSERT_NO_FATAL_FAILURE(signInWithTheMailedCode());
    ASSERT_NO_FATAL_FAILURE(skipTheIntroduction());
    makeSomethingToShow();

    ASSERT_NE(open<HomeScreen>(QStringLiteral("/")), nullptr);
    expectEveryLookReadable("home");

    ASSERT_TRUE(chooseTabFromHome(tabs::lists));
    expectEveryLookReadable("lists");

    ASSERT_TRUE(chooseTabFromHome(tabs::meetings));
    expectEveryLookReadable("meetings");

    ASSERT_TRUE(chooseTabFromHome(tabs::calendar));
    expectEveryLookReadable("calendar");
}

TEST_F(LiveLookScenarioTest, TheListTaskAndNotePagesStayReadableAndTranslatedThroughLiveChangesOfLook)
{
    ASSERT_NO_FATAL_FAILURE(signInWithSomethingToShow());
    ListScreen* list = open<ListScreen>(QStringLiteral("/list/") + groceries.id);
    ASSERT_NE(list, nullptr);
    // The page can appear before its rows are laid out, and an empty rectangle gives no place to
    // click, so the row of the task is awaited first.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !list->taskList()->rows()->partRect(milk.id, TaskRowPart::body).isEmpty(); }));
    expectEveryLookReadable("list page");

    ASSERT_TRUE(click(list->taskList()->rows()->viewport(),
                      list->taskList()->rows()->partRect(milk.id, TaskRowPart::body).center()));
    EditTaskDialog* editor = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (editor = shownWidget<EditTaskDialog>()) != nullptr; }));
    test::drainEvents();
    expectEveryLookReadable("task editor");
    editor->reject();
    ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<EditTaskDialog>(); }));

    ASSERT_NE(open<TaskScreen>(QStringLiteral("/task/") + milk.id), nullptr);
    expectEveryLookReadable("task page");

    ASSERT_NE(open<NoteScreen>(QStringLiteral("/note/") + note.id), nullptr);
    expectEveryLookReadable("note page");
}

TEST_F(LiveLookScenarioTest,
       SearchArchiveReviewDrawerAndSettingsStayReadableAndTranslatedThroughLiveChangesOfLook)
{
    ASSERT_NO_FATAL_FAILURE(signInWithSomethingToShow());
    SearchScreen* search = open<SearchScreen>(QStringLiteral("/search"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search->input(), QStringLiteral("milk"));
    // Moves the fixture's timers on instead of waiting, so that work put off by up to a second is
    // due before the results are checked.
    timers.advance(std::chrono::seconds(1));
    test::drainEvents();
    expectEveryLookReadable("search");

    ASSERT_NE(open<ArchiveScreen>(QStringLiteral("/archive")), nullptr);
    expectEveryLookReadable("archive");

    ASSERT_NE(open<ReviewScreen>(QStringLiteral("/review")), nullptr);
    expectEveryLookReadable("review");

    router().go(QStringLiteral("/"));
    shownWidget<AppShell>()->openDrawer();
    ASSERT_TRUE(test::waitUntil([] { return shownWidget<AppDrawer>() != nullptr; }));
    expectEveryLookReadable("drawer");
    shownWidget<AppDrawer>()->closeDrawer();

    SettingsScreen* settings = open<SettingsScreen>(QStringLiteral("/settings"));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->body()->isWide());
    // Every section is read in both themes by the settings screen's own tests; here the first ones and
    // the appearance, in both languages.
    for (const int section : {0, 1, 3}) {
        settings->body()->selectSection(section);
        test::drainEvents();
        // The string and the bytes behind qPrintable live until the call returns, which is long
        // enough because the name is used only inside it.
        expectEveryLookReadable(qPrintable(QStringLiteral("settings section %1").arg(section)));
    }
}

TEST_F(LiveLookScenarioTest,
       TheVoiceSheetTheShareScreenAndTheProjectUpdateDialogFollowLiveChangesOfLookAndKeepWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(signInWithSomethingToShow());
    ASSERT_NE(open<HomeScreen>(QStringLiteral("/")), nullptr);
    showVoiceSheet(shownWidget<HomeScreen>(), *appServices, VoiceTarget::forList(groceries.id));
    ASSERT_TRUE(test::waitUntil([&] { return openVoiceSheet(root.get()) != nullptr; }));
    test::drainEvents();
    expectEveryLookReadable("voice sheet");
    BottomSheet::openOver(root.get())->closeSheet();

    // The first parentheses give the services and yield something callable; the second call it
    // with the shared text.
    openShareScreen (*appServices)({.text = QStringLiteral("Trip notes")});
    ASSERT_TRUE(test::waitUntil([] { return shownWidget<ShareScreen>() != nullptr; }));
    test::drainEvents();
    expectEveryLookReadable("share screen");

    router().go(QStringLiteral("/"));
    const db::Project project = test::await(appServices->repositoryProvider.read().createProject(
        QStringLiteral("Launch"), std::nullopt, QString(), false));
    showProjectUpdateDialog(root.get(), *appServices, project, true);
    ProjectUpdateDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = openProjectUpdateDialog()) != nullptr; }));
    // Typed before the looks change, so the text has to outlive both of them and the return to
    // light English.
    QTest::keyClicks(dialog->textEdit(), QStringLiteral("Half a thought"));
    expectEveryLookReadable("project update dialog");
    // The same address shows that the dialog was not replaced by a new one. It is asserted before
    // the dialog is dereferenced again, which would be invalid had it been closed and deleted.
    ASSERT_EQ(openProjectUpdateDialog(), dialog) << "the dialog stays open";
    EXPECT_EQ(dialog->textEdit()->toPlainText(), u"Half a thought");
    dialog->closeDialog();
}

} // namespace
} // namespace tavrik::ui
