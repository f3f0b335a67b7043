#include "hang_guard.h"
#include "home_fixture.h"

#include "core/direction/text_direction.h"
#include "features/home/note_card.h"
#include "text_placement.h"

#include <QElapsedTimer>

namespace tavrik::ui {
namespace {

class NoteCardTest : public test::HomeFixture {};

TEST_F(NoteCardTest, AHugeBodyIsNeverLaidOutWhole)
{
    const QDateTime now = shell.clock.now();
    for (const QString& body : {QStringLiteral("word ").repeated(1024 * 1024), QString(100000, QChar(u'\0')),
                                QStringLiteral("line\n").repeated(200000)}) {
        QElapsedTimer timer;
        timer.start();
        NoteCard card(appServices());
        HomeCard home;
        home.updatedAt = now;
        home.note = makeNote(QStringLiteral("n"), body, now);
        // Given its text while it has no width yet, as the lists screen does.
        card.setCard(home);
        card.resize(320, 200);
        card.show();
        card.repaint();
        EXPECT_LE(card.body()->text().size(), NoteCard::bodyChars + 1);
        EXPECT_LT(timer.elapsed(), test::hangGuardMs);
    }
}

// Given its text before it has a width, as the lists screen does: once laid out it shows three lines of
// what the note reads, not its Markdown, cut with an ellipsis.
TEST_F(NoteCardTest, ShowsThreeLinesOfTheNotesTextWithoutMarkdown)
{
    NoteCard card(appServices());
    HomeCard home;
    home.updatedAt = shell.clock.now();
    const QString words = QStringLiteral("a long line of plain words that wraps in a narrow card ");
    home.note = makeNote(QStringLiteral("n"),
                         QStringLiteral("# Shopping\n\n- [ ] **milk** ") + words +
                             QStringLiteral("\n- [x] bread\n") + words.repeated(4),
                         shell.clock.now());
    card.setCard(home);
    card.resize(320, 400);
    card.show();
    test::drainEvents();
    const QString shown = card.body()->text();
    EXPECT_EQ(shown.count(u'\n'), 2) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(u"Shopping\nmilk a long")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"…"));
    EXPECT_FALSE(shown.contains(u'#') || shown.contains(u'[') || shown.contains(u'*'));
    EXPECT_LE(card.body()->heightForWidth(card.body()->width()),
              3 * card.body()->fontMetrics().lineSpacing() + 8);
    EXPECT_EQ(test::textsAwayFromTheirStart(card), QStringList());
}

} // namespace
} // namespace tavrik::ui
