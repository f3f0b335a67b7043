/*
 * Asks for a name, creates a list or note with it and opens the new item's page. Both public
 * functions supply their texts, kind and repository call to askThenCreate(), which chains the
 * prompt, the write and the opening as futures. The returned future finishes after the last of
 * these steps.
 */
#include "features/shared/new_item_prompts.h"

#include "features/shared/prompt_text.h"
#include "providers.h"

#include <QPointer>
#include <QWidget>

namespace tavrik::ui {

namespace {

// Item is the type the write delivers and must have an id; it is named explicitly because it
// cannot be deduced from the arguments.
template <class Item, class Create>
QFuture<void> askThenCreate(QWidget* parent, Providers& providers, const QString& hint, const QString& title,
                            const QString& kind, OpenDetail openDetail, Create create)
{
    const AppLocalizations& l10n = providers.localizationProvider.read().l10n();
    // The page may be closed while the prompt or the write is pending. The item is still created
    // then, but nothing is opened.
    QPointer<QWidget> page(parent);
    // Both continuations run in the thread of providers. The outer one returns a future itself,
    // which unwrap() flattens into a single QFuture<void>.
    return promptText(parent, l10n, hint, title)
        .then(&providers,
              [&providers, page, kind, openDetail = std::move(openDetail),
               create](const std::optional<QString>& answer) -> QFuture<void> {
                  // A cancelled prompt and an empty name both end the chain successfully without
                  // writing.
                  if (!answer || answer->isEmpty())
                      return QtFuture::makeReadyFuture();
                  // The name is captured by value, since the write may run after this handler has
                  // returned.
                  return providers
                      .write([create, name = *answer](repo::Repository& repository) {
                          return create(repository, name);
                      })
                      .then(&providers, [page, kind, openDetail](const Item& item) {
                          if (page && openDetail)
                              openDetail(kind, item.id);
                      });
              })
        .unwrap();
}

} // namespace

QFuture<void> openNewList(QWidget* parent, Providers& providers, OpenDetail openDetail)
{
    const AppLocalizations& l10n = providers.localizationProvider.read().l10n();
    return askThenCreate<db::TaskList>(
        parent, providers, l10n.newListHint(), l10n.newListTitle(), QStringLiteral("list"),
        std::move(openDetail),
        [](repo::Repository& repository, const QString& name) { return repository.createList(name); });
}

QFuture<void> openNewNote(QWidget* parent, Providers& providers, OpenDetail openDetail)
{
    const AppLocalizations& l10n = providers.localizationProvider.read().l10n();
    return askThenCreate<db::Note>(
        parent, providers, l10n.newNoteHint(), l10n.newNoteTitle(), QStringLiteral("note"),
        std::move(openDetail),
        [](repo::Repository& repository, const QString& name) { return repository.createNote(name); });
}

} // namespace tavrik::ui
