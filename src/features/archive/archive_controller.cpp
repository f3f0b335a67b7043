/*
 * Flattens three stores, archived lists, archived notes and finished entries, into one vector of
 * rows for the archive page. A change in a provider or in the localization runs rebuild, which
 * makes the whole vector anew and then emits rowsChanged. The restores only write to the
 * repository and never touch m_rows; a restored item leaves the page when a provider reports a
 * change.
 */
#include "features/archive/archive_controller.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "data/repository/repository.h"

#include <algorithm>
#include <map>

namespace tavrik::ui {

namespace {

ArchiveRow heading(const QString& text)
{
    ArchiveRow row;
    row.heading = text;
    return row;
}

} // namespace

ArchiveController::ArchiveController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
{
    connect(&appServices.archiveProvider, &ProviderNotifier::changed, this, &ArchiveController::rebuild);
    connect(&appServices.archivedListsProvider, &ProviderNotifier::changed, this,
            &ArchiveController::rebuild);
    connect(&appServices.archivedNotesProvider, &ProviderNotifier::changed, this,
            &ArchiveController::rebuild);
    // Headings are stored in the rows as translated text, so a language change needs a rebuild
    // too.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ArchiveController::rebuild);
    rebuild();
}

const AppLocalizations& ArchiveController::l10n() const
{
    return m_appServices.localizationProvider.read().l10n();
}

QString ArchiveController::language() const
{
    return m_appServices.localizationProvider.read().language();
}

void ArchiveController::rebuild()
{
    const auto lists = valueOrEmpty(m_appServices.archivedListsProvider);
    const auto notes = valueOrEmpty(m_appServices.archivedNotesProvider);
    const auto entries = valueOrEmpty(m_appServices.archiveProvider);

    std::vector<ArchiveRow> rows;
    if (!lists.empty()) {
        rows.push_back(heading(l10n().archiveListsHeading()));
        for (const db::TaskList& list : lists) {
            ArchiveRow row;
            row.kind = ArchiveRow::Kind::list;
            row.list = list;
            rows.push_back(std::move(row));
        }
    }
    if (!notes.empty()) {
        rows.push_back(heading(l10n().archiveNotesHeading()));
        for (const db::Note& note : notes) {
            ArchiveRow row;
            row.kind = ArchiveRow::Kind::note;
            row.note = note;
            rows.push_back(std::move(row));
        }
    }

    // Entries sharing a date value share a card, in the provider's order; the cards latest first.
    std::map<QDateTime, std::vector<const db::ArchiveEntry*>, std::greater<>> days;
    // The map holds pointers into the local entries vector, which must stay alive and unmodified
    // until the rows are built.
    for (const db::ArchiveEntry& entry : entries)
        days[entry.date].push_back(&entry);
    // The heading only separates finished tasks from lists or notes above them; when there are
    // only finished tasks, the page starts with the first day card.
    if (!days.empty() && !rows.empty())
        rows.push_back(heading(l10n().archiveCompletedHeading()));
    for (const auto& [date, dayEntries] : days) {
        ArchiveRow dayRow;
        dayRow.kind = ArchiveRow::Kind::day;
        dayRow.day = date.date();
        rows.push_back(dayRow);
        for (const db::ArchiveEntry* entry : dayEntries) {
            ArchiveRow row;
            row.kind = ArchiveRow::Kind::entry;
            row.day = dayRow.day;
            row.entry = *entry;
            // This compares addresses, not contents, so two entries with equal fields still give
            // one closing row per card.
            row.closesCard = entry == dayEntries.back();
            rows.push_back(std::move(row));
        }
    }
    // The rows are replaced before the signal, so a slot that reads rows() sees the new ones;
    // references into the old vector are invalid by then.
    m_rows = std::move(rows);
    emit rowsChanged();
}

QFuture<void> ArchiveController::restoreList(const db::TaskList& list)
{
    return m_appServices.write(
        [list](repo::Repository& r) { return r.updateList(list, {.archived = false}); });
}

QFuture<void> ArchiveController::restoreNote(const db::Note& note)
{
    // The continuation drops the returned note to give a QFuture<void>. If the write fails with an
    // exception, it is skipped and the exception reaches the caller's future.
    return m_appServices
        .write([id = note.id](repo::Repository& r) { return r.changeNote(id, {.archived = false}); })
        .then([](const db::Note&) {});
}

} // namespace tavrik::ui
