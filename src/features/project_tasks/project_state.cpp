/*
 * Holds what the project screens share: the user's id from the database and a member list provider
 * for each project asked for. Both react to loggedInProvider, the id by a new read and the member
 * lists by a reset.
 */
#include "features/project_tasks/project_state.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "platform/continue_on.h"

namespace tavrik::ui {

MyUserIdProvider::MyUserIdProvider(AppServices& appServices, QObject* parent)
    : ProviderNotifier(parent)
    , m_appServices(appServices)
{
}

// The first call subscribes and starts the read, so it can return none; the id is then announced
// through changed().
const std::optional<qint64>& MyUserIdProvider::value()
{
    if (!m_started) {
        m_started = true;
        connect(&m_appServices.loggedInProvider, &ProviderNotifier::changed, this, &MyUserIdProvider::read);
        connect(&m_appServices.profileProvider, &ProviderNotifier::changed, this, &MyUserIdProvider::read);
        read();
    }
    return m_value;
}

void MyUserIdProvider::read()
{
    // If reads 1 and 2 overlap and 1 answers last, m_reads is 2 and its answer is dropped.
    const int reading = ++m_reads;
    continueOn(
        this, m_appServices.databaseProvider.read().getValue(QStringLiteral("my_user_id")),
        [this, reading](const std::optional<QString>& text) {
            // A later read overtakes this one.
            if (reading != m_reads)
                return;
            bool ok = false;
            // Missing, empty or non-numeric text leaves ok false and so gives none, while " 42 "
            // gives 42.
            const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
            const std::optional<qint64> next = ok ? std::optional(id) : std::nullopt;
            if (next == m_value)
                return;
            m_value = next;
            emit changed();
        },
        [](const std::exception_ptr&) {});
}

ProjectState::ProjectState(AppServices& appServices)
    : QObject(&appServices)
    , myUserIdProvider(appServices, this)
    , m_appServices(appServices)
{
    setObjectName(QStringLiteral("projectState"));
    // Another account must not see what was fetched for this one.
    connect(&appServices.loggedInProvider, &ProviderNotifier::changed, this, [this] {
        // The providers are reset and not erased, so references handed out by
        // projectMembersProvider() stay valid.
        for (auto& [id, members] : m_members)
            members->reset();
    });
}

FutureProvider<Json>& ProjectState::projectMembersProvider(const QString& projectId)
{
    auto found = m_members.find(projectId);
    if (found == m_members.end()) {
        auto members = std::make_unique<FutureProvider<Json>>(
            [this, projectId] { return m_appServices.apiClientProvider.read().projectMembers(projectId); });
        found = m_members.emplace(projectId, std::move(members)).first;
    }
    return *found->second;
}

// The lookup depends on the object name set in the constructor, which also makes appServices the
// parent and thereby the owner.
ProjectState& ProjectState::of(AppServices& appServices)
{
    if (auto* state =
            appServices.findChild<ProjectState*>(QStringLiteral("projectState"), Qt::FindDirectChildrenOnly))
        return *state;
    return *new ProjectState(appServices);
}

} // namespace tavrik::ui
