// Renders the sticky notes to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*StickyScreenshots*'
#include "../features/shell/screenshot_look.h"
#include "sticky_fixture.h"

#include "windows/list_sticky.h"

#include <QLineEdit>

namespace tavrik::windows {
namespace {

// Adds nothing to the fixture, but gives the test a suite name the filter above can pick.
class StickyScreenshotsTest : public test::StickyFixture {};

TEST_F(StickyScreenshotsTest, DISABLED_EveryKindOfStickyNote)
{
    test::ScreenshotLook look(*appServices);
    const db::TaskList main = makeMainList();
    for (const char* title : {"Call the bank about the card", "Buy stamps", "Water the plants"})
        test::await(repository().createTask(main.id, QString::fromUtf8(title)));
    const db::Task done = test::await(repository().createTask(main.id, QStringLiteral("Book the dentist")));
    test::await(repository().toggleTask(done));
    const db::TaskList errands =
        test::await(repository().createList(QStringLiteral("Errands for the weekend")));
    test::await(repository().createTask(errands.id, QStringLiteral("مراجعة الفواتير")));
    repo::NewNote options;
    options.body = QStringLiteral("Pack the charger\nPassport and tickets\nملاحظة بالعربية");
    const db::Note note = test::await(repository().createNote(QStringLiteral("Trip"), options));
    const db::TaskList empty = test::await(repository().createList(QStringLiteral("Empty")));

    const std::vector<StickyArgs> all{{QStringLiteral("main")},
                                      {QStringLiteral("list"), errands.id},
                                      {QStringLiteral("note"), note.id},
                                      {QStringLiteral("list"), empty.id}};
    look.eachLook([&] {
        for (const StickyArgs& args : all) {
            StickyWindow* window = open(args.kind, args.id);
            ASSERT_NE(window, nullptr);
            // The sticky has a container of its own, so the language of the look has to be set
            // there; the main window's settings are a different object.
            window->appServices().settings.setLocale(look.language());
            window->resize(300, 360);
            // Two of the stickies are lists, so the empty one gets a suffix; without it both would
            // be saved under the name sticky_list. The main sticky has no id, and a missing id
            // does not equal empty.id.
            look.save(window, QStringLiteral("sticky_") + args.kind +
                                  (args.id == empty.id ? QStringLiteral("_empty") : QString()));
            // Closed so that the next look opens the window anew: opening the key of a sticky that
            // is still open shows that same window again.
            window->close();
            test::drainEvents();
        }
    });
}

} // namespace
} // namespace tavrik::windows
