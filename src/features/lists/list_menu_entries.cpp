/*
 * Builds a list's menu by passing the entries in display order through add, which keeps those
 * whose condition holds. Some labels follow the list's state while their value stays the same, so
 * whoever handles a choice can go by the value alone.
 */
#include "features/lists/list_menu_entries.h"

#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

bool isViewerList(const db::TaskList& list)
{
    // A list without a shared role compares unequal to the text, so it is not a viewer's list.
    return list.sharedRole == QStringLiteral("viewer");
}

std::vector<ListMenuEntry> listMenuEntries(const db::TaskList& list, const AppLocalizations& l10n)
{
    const bool viewer = isViewerList(list);
    // These flags are not opposites: a role that is neither "viewer" nor "owner" gets 11 of the 12
    // entries, all but sharing, while a viewer gets 4.
    const bool own = !list.sharedRole || *list.sharedRole == u"owner";
    std::vector<ListMenuEntry> entries;
    const auto add = [&entries](bool shown, const QString& value, const QString& text) {
        if (shown)
            entries.push_back({value, text});
    };
    add(own, listMenu::share, l10n.listShare());
    add(true, listMenu::activity, l10n.listActivity());
    add(true, listMenu::publicLink, l10n.listPublicLink());
    add(true, listMenu::copyId, l10n.listCopyId());
    add(!viewer, listMenu::space, list.space == u"work" ? l10n.listMoveToPersonal() : l10n.listMoveToWork());
    add(!viewer, listMenu::rename, l10n.listRename());
    add(!viewer, listMenu::color, l10n.listChangeColour());
    add(!viewer, listMenu::archive, list.archived ? l10n.listRestore() : l10n.listArchive());
    add(true, listMenu::exportText, l10n.listExport());
    add(!viewer, listMenu::merge, l10n.listMerge());
    add(!viewer, listMenu::project, list.projectId ? l10n.listChangeProject() : l10n.listLinkProject());
    add(!viewer, listMenu::remove, l10n.listDelete());
    return entries;
}

} // namespace tavrik::ui
