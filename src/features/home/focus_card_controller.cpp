/*
 * Follows the ongoing task and, through followList(), the list it belongs to, so that one
 * changed() signal covers a new task, a changed list and a new language. toggle() and stop() leave
 * the members alone: what they write shows once the focus stream reports it.
 */
#include "features/home/focus_card_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"
#include "features/tasks/toggle_with_undo.h"

namespace tavrik::ui {

FocusCardController::FocusCardController(AppServices& appServices, QObject* parent)
    : QObject(parent)
    , m_appServices(appServices)
    , m_focus([&appServices] { return appServices.repositoryProvider.read().watchFocus(); })
{
    connect(&m_focus, &ProviderNotifier::changed, this, &FocusCardController::followList);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &FocusCardController::changed);
    followList();
}

std::optional<db::Task> FocusCardController::task() const
{
    const auto& value = m_focus.value();
    return value.hasData() ? *value.data : std::nullopt;
}

void FocusCardController::followList()
{
    const auto current = task();
    const QString listId = current ? current->listId : QString();
    // An edit of the task within the same list keeps the connection. For another list the old one
    // is cut first, or every list visited would go on emitting changed(); without a task the id is
    // empty and nothing is connected.
    if (listId != m_listId) {
        disconnect(m_listConnection);
        m_listId = listId;
        if (!listId.isEmpty())
            m_listConnection = connect(&m_appServices.listProvider(listId), &ProviderNotifier::changed, this,
                                       &FocusCardController::changed);
    }
    emit changed();
}

std::optional<QString> FocusCardController::listLabel() const
{
    if (m_listId.isEmpty())
        return std::nullopt;
    const auto& value = m_appServices.listProvider(m_listId).value();
    // The first test covers a list still loading, the second a finished query that found no list.
    if (!value.hasData() || !*value.data)
        return std::nullopt;
    const db::TaskList& list = **value.data;
    return list.isMain ? m_appServices.localizationProvider.read().l10n().routeTitleMainList() : list.name;
}

QFuture<void> FocusCardController::toggle()
{
    const auto current = task();
    if (!current)
        return QtFuture::makeReadyFuture();
    return toggleWithUndo(
        m_appServices, this, *current,
        [this](const QString& message, std::function<void()> undo) { emit undoOffered(message, undo); });
}

QFuture<void> FocusCardController::stop()
{
    return m_appServices.write([](repo::Repository& r) { return r.setFocus(std::nullopt); });
}

} // namespace tavrik::ui
