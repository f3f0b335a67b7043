#pragma once

#include "data/db/gen/tables.h"
#include "platform/json.h"

#include <QDialog>
#include <QFuture>

#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class VoiceCaptureSession;

// Posts one update to a project's feed: a text, a voice note, or both. The voice note is dictated into
// the text with the device engine; otherwise it is recorded, uploaded and its transcript added to the text.
class ProjectUpdateDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Rec { idle, recording, uploading };
    static constexpr int contentWidth = 420;

    ProjectUpdateDialog(AppServices& appServices, db::Project project, bool openProjectButton,
                        QWidget* parent = nullptr);
    ~ProjectUpdateDialog() override;

    Rec recState() const { return m_rec; }
    int seconds() const;
    const std::optional<QString>& mediaId() const { return m_mediaId; }
    const std::optional<QString>& error() const { return m_error; }
    bool isPosting() const { return m_posting; }

    QLabel* titleLabel() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QWidget* attachedRow() const { return m_attached; }
    QToolButton* removeRecordingButton() const { return m_removeRecording; }
    QPushButton* openProjectButton() const { return m_openProject; }
    QWidget* transcribingRow() const { return m_transcribing; }
    QPushButton* recordButton() const { return m_record; }
    QPushButton* discardButton() const { return m_discard; }
    QPushButton* postButton() const { return m_post; }
    QLabel* listeningLabel() const { return m_listening; }
    QLabel* errorLabel() const { return m_errorLabel; }

    void startRecording();
    void stopRecording();
    void discard();
    void post();
    void openProject();
    void closeDialog();

private:
    void showWords(const QString& words);
    void uploadRecording(const QString& path, qint64 durationMs);
    void attach(const Json& media);
    void uploadFailed(std::exception_ptr error);
    void setError(std::optional<QString> text);
    void refresh();
    void refreshAttachment();
    // The texts and colours set once, again after every change of language or theme.
    void retranslate();
    void restyle();

    AppServices& m_appServices;
    db::Project m_project;
    bool m_offersOpenProject;
    std::unique_ptr<VoiceCaptureSession> m_session;
    Rec m_rec = Rec::idle;
    // The text as it was when dictation began; the words heard follow it.
    QString m_textBeforeWords;
    std::optional<QString> m_mediaId;
    std::optional<QString> m_shownMediaId;
    std::optional<QString> m_error;
    bool m_posting = false;

    QLabel* m_title;
    QToolButton* m_close;
    QPlainTextEdit* m_text;
    QWidget* m_attached;
    QVBoxLayout* m_playHost;
    QLabel* m_attachedText;
    QToolButton* m_removeRecording;
    QPushButton* m_openProject;
    QWidget* m_transcribing;
    QLabel* m_transcribingText;
    QPushButton* m_record;
    QPushButton* m_discard;
    QPushButton* m_post;
    QLabel* m_listening;
    QLabel* m_errorLabel;
};

// Opens the dialog over the context's window; completes when it has closed.
QFuture<void> showProjectUpdateDialog(QWidget* context, AppServices& appServices, const db::Project& project,
                                      bool openProjectButton);
// The dialog open now, if any; for tests.
ProjectUpdateDialog* openProjectUpdateDialog();

} // namespace tavrik::ui
