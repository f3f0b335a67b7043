/*
 * Asks for a name, creates a list or a note with it and opens the new item. Both public functions
 * run the same chain in askThenCreate and differ in the item type, the texts, the repository call
 * and what happens after opening. The chain is made of futures: the prompt's answer starts the
 * write, and the written item starts the opening, so the functions return before the user has
 * answered.
 */
#include "features/lists/new_item_prompts.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/lists/list_screen.h"
#include "features/shared/prompt_text.h"

#include <QPointer>
#include <QWidget>

namespace tavrik::ui {

namespace {

// Called with the window and the new item's id once its page has been opened.
using AfterOpen = std::function<void(QWidget* window, const QString& id)>;

// Item is what create returns from the repository, and it must have an id. The first continuation
// returns a future of its own, which unwrap flattens, so the caller's future ends only after the
// write and the opening.
template <class Item, class Create>
QFuture<void> askThenCreate(QWidget* parent, AppServices& appServices, const QString& hint,
                            const QString& title, const QString& kind, OpenDetail openDetail, Create create,
                            AfterOpen afterOpen = {})
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    // The page can be closed while the prompt or the write is under way. The pointer then turns
    // null: the item is still created but not opened.
    QPointer<QWidget> page(parent);
    // With appServices as context the continuations run in its thread, not in whichever thread
    // finished the write.
    return promptText(parent, l10n, hint, title)
        .then(&appServices,
              [&appServices, page, kind, openDetail = std::move(openDetail), create,
               afterOpen = std::move(afterOpen)](const std::optional<QString>& answer) -> QFuture<void> {
                  // Finishes the chain normally, so to the caller a dismissed prompt looks the
                  // same as a success.
                  if (!answer || answer->isEmpty())
                      return QtFuture::makeReadyFuture();
                  return appServices
                      .write([create, name = *answer](repo::Repository& repository) {
                          return create(repository, name);
                      })
                      .then(&appServices, [page, kind, openDetail, afterOpen](const Item& item) {
                          if (!page || !openDetail)
                              return;
                          // Opening may itself close the asking page, so the pointer is tested
                          // once more before its window is used.
                          openDetail(kind, item.id);
                          if (page && afterOpen)
                              afterOpen(page->window(), item.id);
                      });
              })
        .unwrap();
}

} // namespace

QFuture<void> openNewList(QWidget* parent, AppServices& appServices, OpenDetail openDetail)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    return askThenCreate<db::TaskList>(
        parent, appServices, l10n.newListHint(), l10n.newListTitle(), QStringLiteral("list"),
        std::move(openDetail),
        [](repo::Repository& repository, const QString& name) { return repository.createList(name); },
        // A new list is there to be filled: typing starts in its add row.
        [](QWidget* window, const QString& id) {
            // A window can hold several list pages, so the new one is picked by its id. If the
            // list was opened elsewhere, none matches and the focus stays where it is.
            for (ListScreen* list : window->findChildren<ListScreen*>()) {
                if (list->controller().listId() == id)
                    list->focusAddRow();
            }
        });
}

QFuture<void> openNewNote(QWidget* parent, AppServices& appServices, OpenDetail openDetail)
{
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    return askThenCreate<db::Note>(
        parent, appServices, l10n.newNoteHint(), l10n.newNoteTitle(), QStringLiteral("note"),
        std::move(openDetail),
        [](repo::Repository& repository, const QString& name) { return repository.createNote(name); });
}

} // namespace tavrik::ui
