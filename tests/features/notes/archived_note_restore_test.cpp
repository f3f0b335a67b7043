/*
 * Restores an archived note from a row read before the note was changed elsewhere, and checks that
 * only the archived flag changes while the newer text and pin stay.
 */
#include "note_screen_fixture.h"

#include "features/archive/archive_controller.h"

namespace tavrik::ui {
namespace {

using test::await;

class ArchivedNoteRestoreTest : public test::NoteScreenFixture {};

TEST_F(ArchivedNoteRestoreTest, RestoringFromTheArchiveKeepsWhatWasWrittenSinceTheRowWasShown)
{
    const db::Note shown = await(repository().changeNote(makeNote("Plan", "old").id, {.archived = true}));
    // An autosave or another window after the archive page read the row.
    changeElsewhere(storedNote(shown.id).copyWith({.body = QStringLiteral("typed since"), .pinned = true}));

    ArchiveController archive(appServices());
    // `shown` still carries the body "old" and no pin; writing that row back whole would undo the
    // change above.
    await(archive.restoreNote(shown));

    const db::Note stored = storedNote(shown.id);
    EXPECT_FALSE(stored.archived);
    EXPECT_EQ(stored.body, u"typed since");
    EXPECT_TRUE(stored.pinned);
}

} // namespace
} // namespace tavrik::ui
