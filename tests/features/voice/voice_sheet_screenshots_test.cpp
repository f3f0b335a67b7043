// Renders the voice sheet in each stage, the hold banner and the project update dialog for a look by
// eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*VoiceScreenshots*'
#include "../shell/screenshot_look.h"
#include "voice_sheet_fixture.h"

#include "features/project_tasks/project_update_dialog.h"
#include "features/voice/hold_to_record.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::test {
namespace {

using ui::VoiceStage;
using ui::VoiceTarget;

// Adds picture taking to the fixture. The outcome of the waits is not checked, since the pictures
// are judged by eye.
class VoiceScreenshotsTest : public VoiceFixture {
protected:
    // Runs the pending events first, so that layout and text have settled before the window is
    // saved. The whole window is taken, which also catches banners and toasts.
    void shootSheet(const QString& name)
    {
        drainEvents();
        m_look.save(&window, name);
    }
    // Does nothing about a sheet that is not there, and otherwise waits until it has gone, so that
    // the next one opens over an empty window.
    void closeSheet()
    {
        if (auto* sheet = ui::BottomSheet::openOver(&window))
            sheet->closeSheet();
        sheetClosed();
    }

    // Can use appServices here because the fixture's constructor has finished before this member
    // is initialised.
    ScreenshotLook m_look{*appServices};
};

TEST_F(VoiceScreenshotsTest, DISABLED_SheetStagesBannerAndUpdateDialog)
{
    const db::TaskList list = makeList(QStringLiteral("Errands"));
    const db::Project project = await(repository().createProject(QStringLiteral("Launch of the new website"),
                                                                 std::nullopt, QString(), false));
    window.resize(720, 640);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        // Two languages by two themes make four rounds in one container, so each round has to put
        // back what it changes in the engine and the microphone script.
        for (const bool dark : {false, true}) {
            m_look.apply(language, dark);
            // The round before has ended on this engine too, but the dictation part further down
            // switches to the device engine in between.
            appServices->settings.setSpeechEngine(domain::SpeechEngine::elevenlabs);

            open(VoiceTarget::forList(list.id));
            shootSheet(QStringLiteral("voice_idle"));
            sheet()->micButton()->click();
            reachesStage(VoiceStage::recording);
            // Moves the timers alone; nothing in this test reads a duration back from the clock.
            timers.advance(std::chrono::seconds(83));
            shootSheet(QStringLiteral("voice_recording"));
            closeSheet();

            // The server answers slowly, so the spinner shows.
            server.delayResponses(std::chrono::milliseconds(1500),
                                  {.pathPrefix = "/api/v1/media/", .times = 1});
            // An import goes straight to uploading without a press on the microphone, so the delay
            // has to be in place before this call.
            ui::showAudioImportSheet(&window, *appServices, VoiceTarget::forList(list.id), userAudioFile());
            reachesStage(VoiceStage::uploading);
            shootSheet(QStringLiteral("voice_uploading"));
            reachesStage(VoiceStage::review);
            // Replaces whatever the server returned with three sentences in the language of the
            // round, which the extraction then splits.
            sheet()->transcriptEdit()->setPlainText(
                language == QStringLiteral("ar")
                    ? QStringLiteral("اشترِ الحليب. اتصل بآنا. احجز طاولة")
                    : QStringLiteral("Buy milk. Call Ana. Book a table for Friday"));
            sheet()->extractButton()->click();
            // Waits for the boxes rather than for the review stage, because the sheet was in
            // review before the button was pressed.
            waitUntil([this] { return !sheet()->taskBoxes().isEmpty(); });
            shootSheet(QStringLiteral("voice_review_tasks"));
            closeSheet();

            server.respondWith(503, {{"detail", "Service unavailable"}},
                               {.pathPrefix = "/api/v1/media/", .times = 1});
            // Opened for a list, as a note does not get the save-for-later button that this
            // picture is about.
            open(VoiceTarget::forList(list.id));
            recordFor(2);
            waitUntil([this] { return sheet()->saveForLaterButton()->isVisible(); });
            shootSheet(QStringLiteral("voice_upload_failed"));
            closeSheet();

            appServices->settings.setSpeechEngine(domain::SpeechEngine::device);
            open(VoiceTarget::forNote());
            sheet()->micButton()->click();
            reachesStage(VoiceStage::recording);
            // Delivered straight to the sheet by the fake; no virtual time has to pass for the
            // words to show.
            recognizer.deliver(language == QStringLiteral("ar") ? QStringLiteral("تذكر أن تشتري المفاتيح")
                                                                : QStringLiteral("remember to buy the keys"));
            shootSheet(QStringLiteral("voice_dictating_note"));
            // The sentence repeated twelve times is more than the line for the words can hold, so
            // this picture shows how it is cut. It takes the place of the short text, since a
            // delivery replaces the one before.
            recognizer.deliver((language == QStringLiteral("ar")
                                    ? QStringLiteral("ثم تحدثنا عن الحديقة والأشجار والزهور ")
                                    : QStringLiteral("and then we talked about the garden and the trees "))
                                   .repeated(12));
            shootSheet(QStringLiteral("voice_dictating_long"));
            closeSheet();

            // A button of this round's own; it is deleted below before the next round puts another
            // at the same spot.
            auto* mic = new QToolButton(&window);
            mic->setGeometry(40, 40, 40, 40);
            mic->show();
            auto* hold = new ui::HoldToRecord(*appServices, mic, VoiceTarget::forNote());
            // The dictation above left the device engine on. The microphone script used below to
            // make a start fail belongs to recording.
            appServices->settings.setSpeechEngine(domain::SpeechEngine::elevenlabs);
            hold->begin();
            waitUntil([hold] { return hold->isRecording(); });
            timers.advance(std::chrono::seconds(7));
            shootSheet(QStringLiteral("hold_banner"));
            hold->move(-100);
            shootSheet(QStringLiteral("hold_banner_cancelling"));
            hold->end();
            // The script is shared by the recorders still to come, so the failure is taken back as
            // soon as its picture is saved.
            microphone->failsToStart = true;
            hold->begin();
            shootSheet(QStringLiteral("hold_not_started"));
            microphone->failsToStart = false;
            // Takes the message of the failed start off the window before the dialog is shown.
            ui::Toast::current(&window)->dismiss();
            delete mic;

            ui::showProjectUpdateDialog(&window, *appServices, project, true);
            // Valid until the dialog is closed at the end of the round; the next round looks up
            // its own.
            ui::ProjectUpdateDialog* dialog = ui::openProjectUpdateDialog();
            dialog->textEdit()->setPlainText(language == QStringLiteral("ar")
                                                 ? QStringLiteral("أنهينا التصميم")
                                                 : QStringLiteral("Finished the design"));
            dialog->recordButton()->click();
            waitUntil([dialog] { return dialog->recState() == ui::ProjectUpdateDialog::Rec::recording; });
            timers.advance(std::chrono::seconds(75));
            drainEvents();
            // Saves the dialog itself, where the sheet and the banner were saved with the window
            // around them.
            m_look.save(dialog, QStringLiteral("update_dialog_recording"));
            // Queued before the stop, because the stop is what sends the recording off.
            server.queueTranscription("done", language == QStringLiteral("ar") ? "والاختبارات تعمل"
                                                                               : "and the tests pass");
            dialog->recordButton()->click();
            // The media id is there once the upload has gone through, so the picture shows the
            // recording attached.
            waitUntil([dialog] { return dialog->mediaId().has_value(); });
            m_look.save(dialog, QStringLiteral("update_dialog_attached"));
            // Changed between two captures of one open dialog: the first recording stays attached
            // while the second fails to produce its file.
            microphone->producesFile = false;
            dialog->recordButton()->click();
            waitUntil([dialog] { return dialog->recState() == ui::ProjectUpdateDialog::Rec::recording; });
            timers.advance(std::chrono::seconds(3));
            dialog->recordButton()->click();
            waitUntil([dialog] { return dialog->error().has_value(); });
            m_look.save(dialog, QStringLiteral("update_dialog_not_saved"));
            microphone->producesFile = true;
            dialog->closeDialog();
            // The lookup takes no window, so the old dialog has to be gone before the next round
            // asks for its own.
            waitUntil([] { return ui::openProjectUpdateDialog() == nullptr; });
        }
    }
}

} // namespace
} // namespace tavrik::test
