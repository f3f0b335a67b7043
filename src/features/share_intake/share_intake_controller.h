#pragma once

#include "data/db/gen/tables.h"
#include "features/share_intake/share_payload.h"

#include <QObject>

#include <functional>
#include <optional>

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// A shared audio file for the voice sheet to transcribe, and where its result goes.
struct AudioImport {
    std::optional<QString> listId;
    bool isNote = false;
    QString path;
};

// Opens the voice sheet on a shared audio file; `closed` runs once the sheet has closed.
using OpenAudioImport = std::function<void(const AudioImport& import, std::function<void()> closed)>;

// Files shared content as a task or a note. Idle, the choices are offered; busy while an upload or the
// write runs. Success leaves the screen; a failure returns to idle with the error text.
class ShareIntakeController final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        OpenAudioImport openAudioImport;
        // Leaves the screen, then opens the location when one is given.
        std::function<void(const std::optional<QString>& next)> leave;
    };

    ShareIntakeController(AppServices& appServices, SharePayload payload, Hooks hooks,
                          QObject* parent = nullptr);

    const SharePayload& payload() const { return m_payload; }
    const AppLocalizations& l10n() const;
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    // The active space's main list once loaded, and its other live lists that take tasks (none while they
    // load).
    std::optional<db::TaskList> mainList() const;
    std::vector<db::TaskList> otherLists() const;

    void asTask(const QString& listId, bool today);
    // Creates the list, then files the content in it; a failed write ends without a message.
    void asTaskInNewList(const QString& name);
    void asNote();

signals:
    void changed();

private:
    // Once the target is accepted, uploads the visual file, then runs the write, which gives where to go
    // once the screen is left.
    void
    fileShared(QFuture<void> accepted,
               std::function<QFuture<std::optional<QString>>(const std::optional<QString>& mediaId)> write);
    void start();
    void fail(std::exception_ptr error);
    void openAudio(const AudioImport& import);
    // The visual file uploaded and stored: its media id, or none when nothing visual is shared.
    static QFuture<std::optional<QString>> uploadVisual(AppServices& appServices,
                                                        const SharePayload& payload);

    AppServices& m_appServices;
    SharePayload m_payload;
    Hooks m_hooks;
    bool m_busy = false;
    std::optional<QString> m_error;
};

} // namespace tavrik::ui
