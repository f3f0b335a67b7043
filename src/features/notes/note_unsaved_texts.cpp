/*
 * Writes note bodies through the services' write path and catches the failures whose page is gone.
 * save reports to the writer while it lives; after that a failure goes to keep, which puts the
 * text in m_held and then in one stored JSON object. take empties both places for a note, so a
 * text is handed over once. The stored object is read, changed and written back inside one
 * transaction, so that the entries of other notes survive.
 */
#include "features/notes/note_unsaved_texts.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/repository/repository.h"
#include "features/shared/toast.h"
#include "platform/continue_on.h"
#include "platform/json.h"

#include <QDebug>

namespace tavrik::ui {

namespace {

const QString& storageKey()
{
    static const QString key = QString::fromLatin1(UnsavedNoteTexts::storageKey);
    return key;
}

// The stored texts; an entry that cannot be read is left as it is rather than written over.
Json storedTexts(sql::Connection& db)
{
    const std::optional<QString> stored = db::AppDatabase::getValue(db, storageKey());
    if (!stored)
        return Json::object();
    std::optional<Json> texts = parseJson(*stored);
    // The throw comes before any storeTexts call: keep is then left with m_held alone, and take
    // gives only what m_held had.
    if (!texts || !texts->is_object())
        throw std::runtime_error("the stored unsaved note texts cannot be read");
    return *texts;
}

void storeTexts(sql::Connection& db, const Json& texts)
{
    db::AppDatabase::setValue(db, storageKey(), dumpJson(texts));
}

} // namespace

UnsavedNoteTexts::UnsavedNoteTexts(AppServices& appServices)
    : QObject(&appServices)
    , m_appServices(appServices)
{
    // What was held may not be the next account's; the stored entry stays only for the same account.
    connect(&appServices.loggedInProvider, &ProviderNotifier::changed, this, [this] {
        if (!m_appServices.loggedInProvider.value())
            m_held.clear();
    });
}

UnsavedNoteTexts& UnsavedNoteTexts::of(AppServices& appServices)
{
    // The constructor makes the keeper a child of the container, which is how later calls find it
    // and why it is destroyed with the container.
    auto* found = appServices.findChild<UnsavedNoteTexts*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new UnsavedNoteTexts(appServices);
}

void UnsavedNoteTexts::save(const QString& noteId, const QString& body, QObject* writer,
                            std::function<void()> saved, std::function<void()> failed)
{
    // Turns null when the writer is destroyed, so neither callback runs into a page that no longer
    // exists.
    QPointer<QObject> alive(writer);
    // The answer is bound to this keeper and not to the writer; bound to the writer, it would be
    // lost with the page.
    continueOn(
        this, m_appServices.write([noteId, body](repo::Repository& repository) {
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

QFuture<std::optional<QString>> UnsavedNoteTexts::take(const QString& noteId)
{
    // The held text is taken out at the call itself, before the database is read, so a second call
    // cannot get it again.
    const std::optional<QString> held =
        m_held.contains(noteId) ? std::optional(m_held.take(noteId)) : std::nullopt;
    return m_appServices.databaseProvider.read()
        .run([noteId](sql::Connection& db) -> std::optional<QString> {
            return db.transaction([&]() -> std::optional<QString> {
                Json texts = storedTexts(db);
                const auto found = texts.find(toStd(noteId));
                if (found == texts.end() || !found->is_string())
                    return std::nullopt;
                const QString text = fromStd(found->get<std::string>());
                // Removed in the transaction that reads it, and also when the held text is the one
                // handed over; otherwise a later page would get this stored text as unsaved again.
                texts.erase(found);
                storeTexts(db, texts);
                return text;
            });
        })
        .then([held](const std::optional<QString>& stored) { return held ? held : stored; })
        .onFailed([held](const std::exception& error) {
            qDebug().noquote() << "note: kept text not read:" << error.what();
            return held;
        });
}

void UnsavedNoteTexts::keep(const QString& noteId, const QString& body, const std::exception_ptr& error)
{
    qDebug().noquote() << "note save failed after its page closed:" << api::ApiClient::describe(error);
    // Held before the store is tried, so take finds the text even while that write is running or
    // after it failed. A newer text for the same note replaces the older one.
    m_held.insert(noteId, body);
    continueOn(
        this, m_appServices.databaseProvider.read().run([noteId, body](sql::Connection& db) {
            db.transaction([&] {
                Json texts = storedTexts(db);
                texts[toStd(noteId)] = body;
                storeTexts(db, texts);
            });
        }),
        [] {},
        [](const std::exception_ptr& failure) {
            qDebug().noquote() << "note: unsaved text kept only until the program ends:"
                               << api::ApiClient::describe(failure);
        });
    // Without a window, or once it is destroyed, the text is kept all the same and only the
    // message is left out.
    if (m_window)
        Toast::show(m_window, m_appServices.localizationProvider.read().l10n().noteSaveFailedClosed(), {},
                    Toast::defaultDuration, &m_appServices.timers());
}

} // namespace tavrik::ui
