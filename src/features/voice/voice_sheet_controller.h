#pragma once

#include "features/voice/voice_target.h"
#include "platform/json.h"

#include <QObject>
#include <QSet>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class VoiceCaptureSession;
struct VoiceRecording;

enum class VoiceStage { idle, recording, uploading, review, extracting };

// How the voice sheet starts: empty, with an audio file to upload at once, or with a transcript to review.
struct VoiceSheetOpening {
    std::optional<QString> audioPath;
    // The file was recorded for this capture, so it goes once the server has it.
    bool ownsAudioFile = false;
    std::optional<QString> transcript;
};

// What the voice sheet knows and does, without its widgets: the capture, the upload and transcription,
// the extraction of tasks and the writes that save the result.
class VoiceSheetController final : public QObject {
    Q_OBJECT
public:
    VoiceSheetController(AppServices& appServices, VoiceTarget target, VoiceSheetOpening opening,
                         QObject* parent = nullptr);
    ~VoiceSheetController() override;

    const VoiceTarget& target() const { return m_target; }
    VoiceStage stage() const { return m_stage; }
    const std::optional<QString>& error() const { return m_error; }
    int seconds() const;
    const std::optional<QString>& mediaId() const { return m_mediaId; }
    const std::optional<QString>& recordingPath() const { return m_recordingPath; }
    const QString& transcript() const { return m_transcript; }
    const std::optional<std::vector<Json>>& extractedTasks() const { return m_extracted; }
    const QSet<int>& ticked() const { return m_ticked; }
    // A save is being written; it failed when this ends with the sheet still open.
    bool isSaving() const { return m_saving; }
    // The capture under way, or the last one, is a dictation rather than a recording.
    bool dictating() const;

    QString hint() const;
    bool canExtract() const;
    bool offersSaveForLater() const;
    QString saveLabel() const;

    // Typed text; dictation and the server replace it through transcriptReplaced.
    void setTranscript(const QString& text);
    void toggleTicked(int index);

    void start();
    void stop();
    void discard();
    void upload();
    void retry();
    void extract();
    void save();
    void saveForLater();

signals:
    void changed();
    void transcriptReplaced(const QString& text);
    // The work of the sheet is done and it closes.
    void finished();

private:
    void recorded(const VoiceRecording& recording);
    void captureFailed(const QString& reason);
    void setStage(VoiceStage stage);
    void setError(std::optional<QString> text);
    // A save refused because the list may only be viewed says so on the error line.
    void explainViewOnly(const std::exception_ptr& failure);
    void replaceTranscript(const QString& text);
    void uploaded(const Json& media);
    void saveTasks(const std::optional<QDateTime>& date);
    void queueForLater(const std::optional<QDateTime>& date);
    // Creates the waiting task and queues the file for it; a copy made for the queue goes when that fails.
    void queueFile(const QString& path, const std::optional<QDateTime>& date, bool copied);
    // Today when the list is the active space's main list, else none.
    void scheduledDateFor(const QString& listId, std::function<void(std::optional<QDateTime>)> then);

    AppServices& m_appServices;
    VoiceTarget m_target;
    std::unique_ptr<VoiceCaptureSession> m_session;
    VoiceStage m_stage = VoiceStage::idle;
    std::optional<QString> m_error;
    std::optional<QString> m_mediaId;
    std::optional<QString> m_recordingPath;
    bool m_ownsRecording = false;
    // The file the upload queue names, which stays when the sheet closes.
    std::optional<QString> m_keptPath;
    qint64 m_durationMs = 0;
    QString m_transcript;
    std::optional<std::vector<Json>> m_extracted;
    QSet<int> m_ticked;
    bool m_saving = false;
};

} // namespace tavrik::ui
