#include "features/sharing/public_link_controller.h"

#include "data/api/api_client.h"
#include "platform/continue_on.h"

#include <QPointer>

#include <stdexcept>

namespace tavrik::ui {

namespace {

PublicLink linkOf(const Json& answer)
{
    if (!answer.is_object() || !answer.contains("id") || !answer["id"].is_string() ||
        !answer.contains("url") || !answer["url"].is_string())
        throw std::runtime_error("the server sent a public link without its id or address");
    return {fromStd(answer["id"].get<std::string>()), fromStd(answer["url"].get<std::string>())};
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

void PublicLinkController::load()
{
    continueOn(
        this, m_api.listPublicLinks(m_kind, m_targetId),
        [this](const std::vector<Json>& links) {
            if (m_closed)
                return;
            m_link = links.empty() ? std::nullopt : std::optional(linkOf(links.front()));
            m_loading = false;
            emit changed();
        },
        [this](std::exception_ptr error) {
            if (m_closed)
                return;
            m_error = api::ApiClient::describe(error);
            m_loading = false;
            emit changed();
        });
}

void PublicLinkController::create()
{
    if (m_busy || m_link)
        return;
    QPointer<PublicLinkController> self(this);
    run(m_api.createPublicLink(m_kind, m_targetId).then(this, [self](const Json& answer) {
        const PublicLink link = linkOf(answer);
        if (self && !self->m_closed)
            self->m_link = link;
    }));
}

void PublicLinkController::revoke()
{
    if (m_busy || !m_link)
        return;
    QPointer<PublicLinkController> self(this);
    run(m_api.deletePublicLink(m_link->id).then(this, [self] {
        if (self && !self->m_closed)
            self->m_link.reset();
    }));
}

void PublicLinkController::run(QFuture<void> action)
{
    m_busy = true;
    m_error.reset();
    emit changed();
    continueOn(
        this, action,
        [this] {
            if (m_closed)
                return;
            m_busy = false;
            emit changed();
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
