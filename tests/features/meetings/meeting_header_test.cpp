/*
 * Drives a meeting header with simulated clicks and keys and reads the note back from storage.
 * showNote() fills the widgets from a note, an edit writes to storage, and stored() gives the
 * result. The date and time pickers are replaced by callbacks that record what they were asked and
 * answer at once. When a test makes several edits in a row, it passes the stored note back through
 * showNote() first, as a redraw of the page would.
 */
#include "meetings_fixture.h"

#include "features/meetings/meeting_header.h"
#include "features/task_editor/names_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;

// The future is already finished, so draining the events is enough for the header to act on the
// answer; nullopt stands for a dismissed picker.
template <class T>
QFuture<std::optional<T>> answer(std::optional<T> value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

class MeetingHeaderTest : public test::MeetingsFixture {
protected:
    MeetingHeaderTest()
    {
        window.resize(700, 400);
        auto* layout = new QVBoxLayout(&window);
        // The window is the parent and deletes the header, so the fixture keeps only a plain
        // pointer.
        header = new MeetingHeader(appServices(), &window);
        layout->addWidget(header);
        header->setPickers({
            .date =
                [this](QWidget*, QDate initial, QDate first, QDate last) {
                    asked = {initial, first, last};
                    // The member is read when the picker opens, so a test can choose the answer
                    // after the fixture is built; left unset, the picker counts as dismissed.
                    return answer(pickedDate);
                },
            .time =
                [this](QWidget*, QTime initial) {
                    askedTime = initial;
                    return answer(pickedTime);
                },
            .range = {},
        });
    }
    void show()
    {
        window.show();
        // Focus and key events depend on an active window, so the tests that type or tab need this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void commitMinutes(const QString& typed)
    {
        QLineEdit* field = header->minutesField();
        field->setFocus();
        field->selectAll();
        // The old text is removed with a key of its own because typing an empty string sends no
        // keys and would leave the field unchanged.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QWidget window;
    MeetingHeader* header;
    std::optional<QDate> pickedDate;
    std::optional<QTime> pickedTime;
    std::tuple<QDate, QDate, QDate> asked;
    QTime askedTime;
};

TEST_F(MeetingHeaderTest, PickingADateKeepsTheHourAndMinuteAndDropsSeconds)
{
    const db::Note note = putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 45, 37)));
    header->showNote(note);
    show();
    EXPECT_EQ(header->dateButton()->text(), QStringLiteral("Mon, Dec 14, 2026"));
    EXPECT_EQ(header->timeButton()->text(), QStringLiteral("09:45"));

    pickedDate = QDate(2027, 1, 4);
    QTest::mouseClick(header->dateButton(), Qt::LeftButton);
    drainEvents();
    // The picker opens on the meeting's own day and is limited to 2000 through 2100.
    EXPECT_EQ(asked, std::make_tuple(QDate(2026, 12, 14), QDate(2000, 1, 1), QDate(2100, 1, 1)));
    EXPECT_EQ(stored(note.id).meetingAt, QDateTime(QDate(2027, 1, 4), QTime(9, 45)));
}

TEST_F(MeetingHeaderTest, PickingATimeWithoutAMeetingTimeUsesTheCreationDay)
{
    db::Note note = putMeeting("Retro", QDateTime(QDate(2026, 12, 1), QTime(8, 15)));
    note.meetingAt.reset();
    // putMeeting() has already stored a meeting time, so the note is written again without it.
    putRaw<db::NotesTable>(note);
    header->showNote(note);
    show();
    EXPECT_EQ(header->dateButton()->text(), QStringLiteral("Tue, Dec 1, 2026"));

    pickedTime = QTime(14, 30);
    QTest::mouseClick(header->timeButton(), Qt::LeftButton);
    drainEvents();
    // With no meeting time, the picker starts from the creation time, and the picked 14:30 is put
    // on the creation day.
    EXPECT_EQ(askedTime, QTime(8, 15));
    EXPECT_EQ(stored(note.id).meetingAt, QDateTime(QDate(2026, 12, 1), QTime(14, 30)));
}

TEST_F(MeetingHeaderTest, DismissedPickersWriteNothing)
{
    const db::Note note = putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 45)));
    header->showNote(note);
    show();
    QTest::mouseClick(header->dateButton(), Qt::LeftButton);
    QTest::mouseClick(header->timeButton(), Qt::LeftButton);
    drainEvents();
    // The whole note is compared, so even a changed update time would fail the test.
    EXPECT_EQ(stored(note.id), note);
}

TEST_F(MeetingHeaderTest, CommittingMinutesStoresSecondsOrClearsOrRestores)
{
    db::Note base = putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    base.durationS = 600;
    show();
    // The clock moves on so that a write gets an update time different from the base note's;
    // otherwise the check for a write could not tell.
    shell.clock.advanceSecs(60);
    // Whole minutes are stored as seconds, 45 becoming 2700, and zero, negative or empty input
    // clears the length. Text that is no whole number, or is too large, is put back to "10"
    // without a write. An unchanged "10" is not written either.
    const struct {
        const char* typed;
        std::optional<qint64> stored;
        bool written;
        const char* fieldAfter;
    } cases[] = {
        {"45", 2700, true, "45"},
        {" +45 ", 2700, true, " +45 "},
        {"0", std::nullopt, true, "0"},
        {"-3", std::nullopt, true, "-3"},
        {"", std::nullopt, true, ""},
        {"10", 600, false, "10"},
        {"abc", 600, false, "10"},
        {"4.5", 600, false, "10"},
        {"99999999999999999999", 600, false, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case first restores the stored 600 seconds, since the previous one may have changed
        // or cleared them.
        putRaw<db::NotesTable>(base);
        header->showNote(base);
        commitMinutes(QString::fromUtf8(c.typed));
        const db::Note after = stored(base.id);
        EXPECT_EQ(after.durationS, c.stored);
        EXPECT_EQ(after.updatedAt != base.updatedAt, c.written);
        EXPECT_EQ(header->minutesField()->text(), QString::fromUtf8(c.fieldAfter));
        // The next case starts from the stored 10 minutes, as a page redraw would give it.
        header->showNote(after);
    }
}

TEST_F(MeetingHeaderTest, LeavingTheMinutesFieldCommitsIt)
{
    const db::Note note = putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    header->showNote(note);
    show();
    header->minutesField()->setFocus();
    QTest::keyClicks(header->minutesField(), QStringLiteral("30"));
    // Tab moves the focus away, and that alone must store 30 minutes as 1800 seconds.
    QTest::keyClick(header->minutesField(), Qt::Key_Tab);
    EXPECT_EQ(stored(note.id).durationS, 1800);
}

TEST_F(MeetingHeaderTest, ADurationChangedElsewhereReplacesTheFieldButAnEqualOneKeepsTheCaret)
{
    db::Note note = putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    note.durationS = 20;
    header->showNote(note);
    show();
    EXPECT_EQ(header->minutesField()->text(), QStringLiteral("0"));
    EXPECT_EQ(header->durationLine()->text(), QStringLiteral("0 min"));

    note.durationS = 1800;
    header->showNote(note);
    EXPECT_EQ(header->minutesField()->text(), QStringLiteral("30"));
    EXPECT_EQ(header->durationLine()->text(), QStringLiteral("30 min"));

    header->minutesField()->setFocus();
    header->minutesField()->setCursorPosition(1);
    // 1790 seconds round to the same 30 minutes, so the field is not rewritten; setting its text
    // again would move the caret to the end.
    note.durationS = 1790;
    header->showNote(note);
    EXPECT_EQ(header->minutesField()->cursorPosition(), 1);
    EXPECT_TRUE(header->minutesField()->hasFocus());

    // The caret is still behind the 3, so the key turns "30" into "340". Only the title changes in
    // the next redraw, so the uncommitted text stays.
    QTest::keyClick(header->minutesField(), Qt::Key_4);
    note.title = QStringLiteral("Renamed elsewhere");
    header->showNote(note);
    EXPECT_EQ(header->minutesField()->text(), QStringLiteral("340")) << "typing survives a redraw";

    // A length that really changed wins over uncommitted typing: the field is emptied and the
    // duration line hidden.
    note.durationS.reset();
    header->showNote(note);
    EXPECT_EQ(header->minutesField()->text(), QString());
    EXPECT_FALSE(header->durationLine()->isVisibleTo(header));
}

TEST_F(MeetingHeaderTest, AttendeesAreWrittenAsAJsonList)
{
    const db::Note note =
        putMeeting("Standup", QDateTime(QDate(2026, 12, 14), QTime(9, 0)), {}, R"(["Ana", " "])");
    header->showNote(note);
    show();
    EXPECT_EQ(header->attendeesEditor()->names(), QStringList{"Ana"});
    EXPECT_FALSE(header->noAttendeesLine()->isVisibleTo(header));

    QTest::keyClicks(header->attendeesEditor()->input(), QStringLiteral("Ben \"B\""));
    QTest::keyClick(header->attendeesEditor()->input(), Qt::Key_Return);
    db::Note after = stored(note.id);
    // The blank name from the original list is not written back, and the quotes inside a name are
    // escaped.
    EXPECT_EQ(after.attendees, QStringLiteral(R"(["Ana","Ben \"B\""])"));
    header->showNote(after);

    // The later chip goes first, and the redraw after it rebuilds the state from storage before
    // index 0 is used.
    QTest::mouseClick(header->attendeesEditor()->chipDeleteButton(1), Qt::LeftButton);
    after = stored(note.id);
    header->showNote(after);
    QTest::mouseClick(header->attendeesEditor()->chipDeleteButton(0), Qt::LeftButton);
    after = stored(note.id);
    // Removing the last name leaves an empty JSON list, not an unset value.
    EXPECT_EQ(after.attendees, QStringLiteral("[]"));
    header->showNote(after);
    EXPECT_TRUE(header->noAttendeesLine()->isVisibleTo(header));
    EXPECT_EQ(header->noAttendeesLine()->text(), QStringLiteral("No attendees recorded yet"));
}

} // namespace
} // namespace tavrik::ui
