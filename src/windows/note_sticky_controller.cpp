#include "windows/note_sticky_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::windows {

NoteStickyController::NoteStickyController(AppServices& appServices, QString noteId, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_noteId(std::move(noteId))
    , m_debounce(appServices.timers().create())
{
    auto& stream = m_appServices.noteProvider(m_noteId);
    connect(&stream, &ui::ProviderNotifier::changed, this, &NoteStickyController::onNote);
    onNote();
}

NoteStickyController::~NoteStickyController()
{
    m_debounce->stop();
    flush();
}

void NoteStickyController::onNote()
{
    const auto& value = m_appServices.noteProvider(m_noteId).value();
    std::optional<db::Note> note;
    if (value.hasData())
        note = *value.data;
    else if (value.loading)
        return;
    if (note && !m_loaded) {
        m_text = note->body;
        m_loaded = true;
        emit textReplaced();
    } else if (note && m_last && note->body != m_last->body && note->body != m_text &&
               m_writesInFlight == 0 && !m_ownBodies.contains(qHash(note->body))) {
        // A body this window wrote, or one read before its own write landed, is an echo and not a change
        // made elsewhere: taking it would put older text back under the user's typing.
        m_text = note->body;
        emit textReplaced();
    }
    m_last = std::move(note);
    emit noteChanged();
}

void NoteStickyController::edit(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_debounce->start(saveDelay, [this] { flush(); });
}

void NoteStickyController::flush()
{
    if (!m_last || m_text == m_last->body)
        return;
    m_last = m_last->copyWith({.body = m_text});
    if (m_ownBodies.size() >= maxOwnBodies)
        m_ownBodies.clear();
    m_ownBodies.insert(qHash(m_text));
    ++m_writesInFlight;
    // Not waited for: a failed save shows nowhere, and the next keystroke tries again. The count goes
    // down only while this controller is there; at disposal nothing reads it any more.
    m_appServices
        .write([note = *m_last](repo::Repository& repository) {
            return repository.updateNote(note, {.body = note.body});
        })
        .then(this, [this] { --m_writesInFlight; })
        .onFailed(this, [this](const std::exception&) { --m_writesInFlight; });
}

void NoteStickyController::setColor(const QString& hex)
{
    if (!m_last)
        return;
    m_last = m_last->copyWith({.color = hex});
    m_appServices
        .write([note = *m_last](repo::Repository& repository) {
            return repository.updateNote(note, {.color = note.color});
        })
        .onFailed([](const std::exception&) {});
}

} // namespace tavrik::windows
