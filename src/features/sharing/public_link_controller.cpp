/*
 * Reads, creates and withdraws the public links of one target through chains of server requests.
 * create() and revoke() set the busy flag in begin(), read the server's list, act on it, and end
 * in show() or fail(), which clear the flag again. load() stands apart: it has its own loading
 * flag and does not mark the controller busy. State is changed before changed() is emitted, so a
 * listener can read all of it from the getters.
 */
#include "features/sharing/public_link_controller.h"

#include "data/api/api_client.h"
#include "platform/continue_on.h"
#include "platform/http/http_error.h"
#include "platform/uuid.h"

#include <stdexcept>

namespace tavrik::ui {

namespace {

// Throws on an entry without a text id and url, so no half-filled link gets into the list.
PublicLink linkOf(const Json& answer)
{
    if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_string() ||
        !answer.contains("url") || !answer["url"].is_string())
        throw std::runtime_error("the server sent a public link without its id or address");
    return {fromStd(answer["id"].get<std::string>()), fromStd(answer["url"].get<std::string>())};
}

// The error has to be rethrown to see its type, so it must not be null. A failure without an HTTP
// status, such as a lost connection, gives false.
bool isNotFound(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& failure) {
        return failure.kind() == http::HttpError::Kind::Status && failure.status() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

PublicLinkController::PublicLinkController(api::ApiClient& api, QString kind, QString targetId,
                                           QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_kind(std::move(kind))
    , m_targetId(std::move(targetId))
{
}

std::optional<PublicLink> PublicLinkController::link() const
{
    return m_links.empty() ? std::nullopt : std::optional(m_links.front());
}

// A failure leaves m_known false but still ends the loading state. create() can be tried after
// that, since it reads the list again itself.
void PublicLinkController::load()
{
    readLinks(
        [this](Links links) {
            m_links = std::move(links);
            m_known = true;
            m_loading = false;
            emit changed();
        },
        [this](std::exception_ptr error) {
            m_error = api::ApiClient::describe(error);
            m_loading = false;
            emit changed();
        });
}

void PublicLinkController::create()
{
    if (m_busy || link())
        return;
    begin();
    // A link made meanwhile, by another window or by a request whose answer was lost, is shown instead.
    readLinks([this](Links links) { createAfterReading(links); },
              [this](std::exception_ptr error) { fail(error); });
}

// Gets the list just read, with the busy flag still set from create(). An existing link ends the
// action without a request to create one.
void PublicLinkController::createAfterReading(const Links& links)
{
    if (!links.empty()) {
        show(links);
        return;
    }
    // Kept until a link is shown: pressed again after a failure, the same link is asked for.
    if (m_newLinkId.isEmpty())
        m_newLinkId = newUuidV4();
    continueOn(
        this, m_api.createPublicLink(m_kind, m_targetId, m_newLinkId),
        [this](const Json& answer) {
            if (!m_closed)
                show({linkOf(answer)});
        },
        [this](std::exception_ptr error) {
            if (!m_closed)
                checkAfterFailedCreate(error);
        });
}

// The error passed in is the one from creating, and it is the one reported even when this second
// read fails as well.
void PublicLinkController::checkAfterFailedCreate(std::exception_ptr error)
{
    // The server may have made the link although its answer never came: another attempt would make a
    // second one.
    readLinks(
        [this, error](Links links) {
            if (!links.empty()) {
                show(std::move(links));
                return;
            }
            // The server has answered that there is no link, so the target is known to be
            // unpublished.
            m_known = true;
            fail(error);
        },
        [this, error](std::exception_ptr) {
            // Neither request told whether the link exists, so even an earlier answer no longer
            // counts as known.
            m_known = false;
            fail(error);
        });
}

void PublicLinkController::revoke()
{
    if (m_busy || !link())
        return;
    begin();
    readLinks([this](Links links) { removeEach(std::move(links)); },
              [this](std::exception_ptr error) { fail(error); });
}

// Deletes the first link and calls itself with the rest, one request at a time. With links a, b
// and c: a is deleted, b answers 404 and counts as deleted, c fails with 500; then m_links holds c
// alone and the error is shown.
void PublicLinkController::removeEach(Links remaining)
{
    if (remaining.empty()) {
        show({});
        return;
    }
    const QString id = remaining.front().id;
    continueOn(
        this, m_api.deletePublicLink(id),
        [this, remaining]() mutable {
            if (m_closed)
                return;
            remaining.erase(remaining.begin());
            removeEach(std::move(remaining));
        },
        [this, remaining](std::exception_ptr error) mutable {
            if (m_closed)
                return;
            // Withdrawn meanwhile: what was wanted.
            if (isNotFound(error)) {
                remaining.erase(remaining.begin());
                removeEach(std::move(remaining));
                return;
            }
            // What could not be removed stays as the shown link, so revoke() can be called again.
            m_links = std::move(remaining);
            fail(error);
        });
}

// Neither callback runs after close(), so those passed in need no check of their own. The whole
// answer is converted before next is called, so next never sees part of a list.
void PublicLinkController::readLinks(std::function<void(Links)> next,
                                     std::function<void(std::exception_ptr)> failed)
{
    continueOn(
        this, m_api.listPublicLinks(m_kind, m_targetId),
        [this, next](const std::vector<Json>& answer) {
            if (m_closed)
                return;
            Links links;
            for (const Json& link : answer)
                links.push_back(linkOf(link));
            next(std::move(links));
        },
        [this, failed](std::exception_ptr error) {
            if (!m_closed)
                failed(error);
        });
}

void PublicLinkController::begin()
{
    m_busy = true;
    m_error.reset();
    emit changed();
}

void PublicLinkController::show(Links links)
{
    // Once a link has been shown its id is used up: a link created after a withdrawal gets a new
    // one. An empty list keeps the id for the next attempt.
    if (!links.empty())
        m_newLinkId.clear();
    m_links = std::move(links);
    m_known = true;
    m_busy = false;
    emit changed();
}

// Leaves m_links and m_known as they are, so a failed action does not hide a link that was shown
// before.
void PublicLinkController::fail(std::exception_ptr error)
{
    m_error = api::ApiClient::describe(error);
    m_busy = false;
    emit changed();
}

} // namespace tavrik::ui
