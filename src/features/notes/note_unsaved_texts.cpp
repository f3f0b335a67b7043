#include "features/notes/note_unsaved_texts.h"

#include "features/shared/toast.h"
#include "platform/continue_on.h"
#include "providers.h"

#include <QDebug>

namespace tavrik::ui {

UnsavedNoteTexts::UnsavedNoteTexts(Providers& providers)
    : QObject(&providers)
    , m_providers(providers)
{
}

UnsavedNoteTexts& UnsavedNoteTexts::of(Providers& providers)
{
    auto* found = providers.findChild<UnsavedNoteTexts*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new UnsavedNoteTexts(providers);
}

void UnsavedNoteTexts::save(const QString& noteId, const QString& body, QObject* writer,
                            std::function<void()> saved, std::function<void()> failed)
{
    QPointer<QObject> alive(writer);
    continueOn(
        this, m_providers.write([noteId, body](repo::Repository& repository) {
            return repository.changeNote(noteId, {.body = body});
        }),
        [alive, saved = std::move(saved)](const db::Note&) {
            if (alive)
                saved();
        },
        [this, alive, failed = std::move(failed), noteId, body](const std::exception_ptr& error) {
            if (alive) {
                failed();
                return;
            }
            keep(noteId, body, error);
        });
}

std::optional<QString> UnsavedNoteTexts::take(const QString& noteId)
{
    const auto found = m_kept.constFind(noteId);
    if (found == m_kept.constEnd())
        return std::nullopt;
    const QString body = *found;
    m_kept.erase(found);
    return body;
}

void UnsavedNoteTexts::keep(const QString& noteId, const QString& body, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qDebug().noquote() << "note save failed after its page closed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "note save failed after its page closed";
    }
    m_kept.insert(noteId, body);
    if (m_window)
        Toast::show(m_window, m_providers.localizationProvider.read().l10n().noteSaveFailedClosed(), {},
                    Toast::defaultDuration, &m_providers.timers());
}

} // namespace tavrik::ui
