/*
 * Holds the shares of one list or project and the people who can be added, and changes them
 * through the server. The changing methods hand their request to run(), which marks the controller
 * busy, waits for the request and then for reload(), so the shares shown come from the server and
 * are not edited here. Shares and people load separately, and neither waits for the other. Once
 * the controller is closed, answers change nothing.
 */
#include "features/sharing/share_controller.h"

#include "data/api/api_client.h"
#include "features/sharing/share_people.h"
#include "platform/continue_on.h"

#include <QPromise>

#include <memory>

namespace tavrik::ui {

ShareController::ShareController(api::ApiClient& api, std::optional<QString> listId,
                                 std::optional<QString> projectId, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_listId(std::move(listId))
    , m_projectId(std::move(projectId))
{
}

// Shares that have not been read yet count as none.
std::vector<Json> ShareController::available() const
{
    return availablePeople(m_shares.value_or(std::vector<Json>{}), m_people);
}

void ShareController::setNewRole(const std::optional<QString>& role)
{
    // No role chosen means "editor". The value applies to later invitations and not to shares
    // already made.
    m_newRole = role.value_or(QStringLiteral("editor"));
    emit changed();
}

void ShareController::load()
{
    reload();
}

// The future finishes normally after a failure and after closing too: a failure goes to m_error
// instead. run() relies on this to clear its busy flag even when the shares could not be read.
QFuture<void> ShareController::reload()
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    continueOn(
        this, m_api.listShares(m_listId, m_projectId),
        [this, done](const std::vector<Json>& shares) {
            if (!m_closed) {
                m_shares = shares;
                emit changed();
            }
            done->finish();
        },
        [this, done](std::exception_ptr error) {
            // The shares shown before stay; the error says why they may be stale.
            if (!m_closed) {
                m_error = api::ApiClient::describe(error);
                emit changed();
            }
            done->finish();
        });
    return done->future();
}

void ShareController::loadPeople()
{
    continueOn(
        this, m_api.people(),
        [this](const std::vector<Json>& people) {
            if (m_closed)
                return;
            m_people = people;
            emit changed();
        },
        // Without the people the dialog still invites by address.
        [](std::exception_ptr) {});
}

void ShareController::invite(const QString& typed)
{
    // The typed address stays in the field until the share is made: a second Enter would share again.
    if (m_busy)
        return;
    // Spaces around the address and capital letters make no difference. An entry that is empty or
    // lacks an "@" is ignored without an error.
    const QString email = typed.trimmed().toLower();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return;
    api::NewShare share{.listId = m_listId, .projectId = m_projectId, .role = m_newRole, .email = email};
    // run() takes a future without a value, so the created share is discarded; a failure still
    // passes through then() to run().
    run([this, share] { return m_api.createShare(share).then([](const Json&) {}); }, true);
}

void ShareController::addPerson(const Json& person)
{
    // The id must be a whole number before it is read as one. An entry without such an id is
    // ignored.
    if (m_busy || !person.is_object() || !person.contains("id") || !person["id"].is_number_integer())
        return;
    api::NewShare share{.listId = m_listId,
                        .projectId = m_projectId,
                        .role = m_newRole,
                        .userId = person["id"].get<qint64>()};
    run([this, share] { return m_api.createShare(share).then([](const Json&) {}); }, true);
}

void ShareController::changeRole(const QString& shareId, const std::optional<QString>& role)
{
    // No role means that nothing was chosen, so no request is sent.
    if (!role)
        return;
    run([this, shareId, role = *role] { return m_api.updateShare(shareId, role); }, false);
}

void ShareController::remove(const QString& shareId)
{
    run([this, shareId] { return m_api.deleteShare(shareId); }, false);
}

// The action is passed as a function so that its request starts after the busy state has been
// announced and the old error cleared.
void ShareController::run(std::function<QFuture<void>()> action, bool clearsInput)
{
    m_busy = true;
    m_error.reset();
    emit changed();
    continueOn(
        this, action(),
        [this, clearsInput] {
            if (m_closed)
                return;
            // Emitted as soon as the share is made, before the reload: a failure to read the list
            // must not leave the address in the field to be sent again.
            if (clearsInput)
                emit inputCleared();
            // The busy flag stays set until the new list is there or its reading has failed, so
            // invite() and addPerson() stay blocked while the shares are out of date.
            continueOn(
                this, reload(),
                [this] {
                    if (m_closed)
                        return;
                    m_busy = false;
                    emit changed();
                },
                [](std::exception_ptr) {});
        },
        [this](std::exception_ptr error) {
            if (m_closed)
                return;
            m_error = api::ApiClient::describe(error);
            m_busy = false;
            emit changed();
        });
}

} // namespace tavrik::ui
