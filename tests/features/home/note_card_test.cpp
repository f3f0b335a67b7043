#include "home_fixture.h"

#include "core/direction/text_direction.h"
#include "features/home/note_card.h"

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
        NoteCard card(providers());
        HomeCard home;
        home.updatedAt = now;
        home.note = makeNote(QStringLiteral("n"), body, now);
        // Given its text while it has no width yet, as the lists screen does.
        card.setCard(home);
        card.resize(320, 200);
        card.show();
        card.repaint();
        EXPECT_LE(card.body()->text().size(), NoteCard::bodyChars + 1);
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

} // namespace
} // namespace tavrik::ui
