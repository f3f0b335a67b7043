/*
 * Drives the voice sheet into a save after its list has become view-only. Each test opens the
 * sheet on a new list, brings it to the point where a save button can be pressed, changes the role
 * in the database and then clicks. The attempt must end with the view-only message showing and no
 * task in the list.
 */
#include "voice_sheet_fixture.h"

#include "l10n/gen/app_localizations_en.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace tavrik::test {
namespace {

using ui::VoiceStage;
using ui::VoiceTarget;

class VoiceSheetViewOnlyTest : public VoiceFixture {
protected:
    // A hidden label counts as no error, so text left in it from earlier can't satisfy a check.
    QString error() { return sheet()->errorLabel()->isVisible() ? sheet()->errorLabel()->text() : QString(); }
    // Its owner shared the list with the user to view only while the sheet was open, and a sync stored it.
    void shareToViewOnly(const db::TaskList& list)
    {
        // The write is awaited before notifyChanged(), so a reader that queries again on that
        // signal finds the viewer role already stored.
        await(appServices->databaseProvider.read().run([id = list.id](sql::Connection& c) {
            c.execute(QStringLiteral("UPDATE task_lists SET shared_role = 'viewer' WHERE id = ?"), {id});
        }));
        appServices->databaseProvider.read().notifyChanged();
    }
};

TEST_F(VoiceSheetViewOnlyTest, AddingTasksToAListJustMadeViewOnlySaysWhyAndKeepsTheSheet)
{
    const db::TaskList list = makeList(QStringLiteral("Olga's plans"));
    ui::showTranscriptSheet(&window, *appServices, VoiceTarget::forList(list.id),
                            QStringLiteral("buy milk. call Ana"));
    ASSERT_TRUE(reachesStage(VoiceStage::review));
    sheet()->extractButton()->click();
    ASSERT_TRUE(waitUntil([this] { return sheet()->taskBoxes().size() == 2; }));
    ASSERT_EQ(sheet()->saveButton()->text(), QStringLiteral("Add 2 tasks"));

    shareToViewOnly(list);
    sheet()->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !sheet()->controller().isSaving(); }));
    EXPECT_EQ(error(), AppLocalizationsEn().listViewOnly());
    EXPECT_NE(sheet(), nullptr) << "the transcript and its ticks stay";
    EXPECT_TRUE(tasksOf(list.id).empty());
}

TEST_F(VoiceSheetViewOnlyTest, KeepingARecordingForAListJustMadeViewOnlySaysWhyAndQueuesNothing)
{
    const db::TaskList list = makeList(QStringLiteral("Olga's plans"));
    // Requests under the media path answer 503, so the recording can't be uploaded and the test
    // goes on through saveForLaterButton().
    server.respondWith(503, {{"detail", "down for maintenance"}}, {.pathPrefix = "/api/v1/media/"});
    open(VoiceTarget::forList(list.id));
    recordFor(2);
    ASSERT_TRUE(waitUntil([this] { return sheet()->saveForLaterButton()->isVisible(); }));

    shareToViewOnly(list);
    sheet()->saveForLaterButton()->click();
    ASSERT_TRUE(waitUntil([this] { return !sheet()->controller().isSaving(); }));
    EXPECT_EQ(error(), AppLocalizationsEn().listViewOnly());
    EXPECT_TRUE(tasksOf(list.id).empty());
    // An empty queue may read as nothing at all or as an empty JSON array.
    EXPECT_TRUE(queuedUploads().isEmpty() || queuedUploads() == u"[]");
}

} // namespace
} // namespace tavrik::test
