#pragma once

#include "core/direction/text_direction.h"
#include "features/voice/voice_sheet_controller.h"

#include <QFuture>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class VoiceMicButton;

// The content of the voice sheet: title, hint, the body of the stage, the save-for-later button and
// the error line, all redrawn in place from the controller.
class VoiceSheet final : public QWidget {
    Q_OBJECT
public:
    VoiceSheet(AppServices& appServices, VoiceTarget target, VoiceSheetOpening opening,
               QWidget* parent = nullptr);

    VoiceSheetController& controller() { return *m_controller; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    VoiceMicButton* micButton() const { return m_mic; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* wordsLabel() const { return m_words; }
    QPushButton* discardButton() const { return m_discard; }
    QPlainTextEdit* transcriptEdit() const { return m_transcript; }
    QWidget* mediaRow() const { return m_mediaRow; }
    QPushButton* retranscribeButton() const { return m_retranscribe; }
    QList<QCheckBox*> taskBoxes() const { return m_taskBoxes; }
    QPushButton* extractButton() const { return m_extract; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* saveForLaterButton() const { return m_saveForLater; }
    QLabel* errorLabel() const { return m_error; }
    // The page of the body shown now: the microphone, the spinner or the review.
    QWidget* currentBody() const;
    QWidget* busyBody() const { return m_busyPage; }

private:
    QWidget* buildMicPage();
    QWidget* buildReviewPage();
    void refresh();
    void refreshMediaRow();
    void refreshTasks();

    AppServices& m_appServices;
    VoiceSheetController* m_controller;
    QLabel* m_title;
    QLabel* m_hint;
    QStackedWidget* m_body;
    QWidget* m_micPage;
    QWidget* m_busyPage;
    QWidget* m_reviewPage;
    VoiceMicButton* m_mic;
    QLabel* m_elapsed;
    BidiText* m_words;
    QPushButton* m_discard;
    QPlainTextEdit* m_transcript;
    QWidget* m_mediaRow;
    QVBoxLayout* m_mediaRowHost;
    std::optional<QString> m_shownMediaId;
    QLabel* m_playOriginal;
    QPushButton* m_retranscribe;
    QLabel* m_tasksHeading;
    QWidget* m_tasksBox;
    QVBoxLayout* m_tasksColumn;
    QList<QCheckBox*> m_taskBoxes;
    QStringList m_shownTitles;
    QPushButton* m_extract;
    QPushButton* m_save;
    QPushButton* m_saveForLater;
    QLabel* m_error;
};

// The modal voice sheet over the context's window; each completes when the sheet has closed.
QFuture<void> showVoiceSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target);
// Uploads the audio file right after the sheet is first drawn; no duration is sent for it. A file the
// capture recorded itself (ownsFile) is removed once the server has it.
QFuture<void> showAudioImportSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target,
                                   const QString& audioPath, bool ownsFile = false);
QFuture<void> showTranscriptSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target,
                                  const QString& transcript);
// The voice sheet open over the window of that widget, if any.
VoiceSheet* openVoiceSheet(QWidget* anyWidgetOfWindow);

} // namespace tavrik::ui
