/*
 * Builds the menu of a note from the note's state. Where an entry switches something, its label
 * names what choosing it would do, not how the note stands: a pinned note offers to unpin, an
 * archived one to be restored. The order of the list is the order of the menu.
 */
#include "features/notes/note_menu.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

std::vector<NoteMenuEntry> noteMenuEntries(const db::Note& note, const AppLocalizations& l10n)
{
    // Kind and space are compared with a single value, so a kind other than "meeting" offers
    // turning into a meeting, and a space other than "work" offers moving to work.
    // NoteScreen::choose makes the same comparisons when it acts; change both together, or a label
    // will promise something else than what happens.
    return {
        {noteMenu::rename, l10n.noteMenuRename()},
        {noteMenu::pin, note.pinned ? l10n.noteMenuUnpin() : l10n.noteMenuPin()},
        {noteMenu::kind, note.kind == u"meeting" ? l10n.noteMenuToNote() : l10n.noteMenuToMeeting()},
        {noteMenu::space, note.space == u"work" ? l10n.noteMenuToPersonal() : l10n.noteMenuToWork()},
        {noteMenu::project, note.projectId ? l10n.noteMenuChangeProject() : l10n.noteMenuLinkProject()},
        {noteMenu::markdown, l10n.noteMenuAddChecklist()},
        {noteMenu::color, l10n.noteMenuColor()},
        {noteMenu::archive, note.archived ? l10n.noteMenuRestore() : l10n.noteMenuArchive()},
        {noteMenu::publicLink, l10n.noteMenuPublicLink()},
        {noteMenu::exportText, l10n.noteMenuExport()},
        {noteMenu::importText, l10n.noteMenuImport()},
        {noteMenu::remove, l10n.noteMenuDelete()},
    };
}

} // namespace tavrik::ui
