#include "features/people/people_controller.h"

#include "data/api/api_client.h"
#include "platform/continue_on.h"

namespace tavrik::ui {

PeopleController::PeopleController(api::ApiClient& api, FutureProvider<std::vector<Json>>& people,
                                   QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_people(people)
{
    connect(&m_people, &ProviderNotifier::changed, this, &PeopleController::changed);
    // A visit asks again: the list may be kept from an earlier one.
    m_people.invalidate();
    m_people.value();
    loadCompany();
}

PeopleController::Shown PeopleController::shown() const
{
    const AsyncValue<std::vector<Json>>& value = m_people.value();
    if (value.hasError())
        return Shown::error;
    if (!value.data)
        return Shown::loading;
    return value.data->empty() && !m_company ? Shown::empty : Shown::list;
}

std::optional<QString> PeopleController::error() const
{
    const AsyncValue<std::vector<Json>>& value = m_people.value();
    if (!value.hasError())
        return std::nullopt;
    // The provider keeps the failure's raw text; the client's description of it is the one shown.
    QFuture<std::vector<Json>> failed = m_people.future();
    // A refresh keeps the last failure shown while it runs; waiting for it here would block the very
    // thread its answer arrives on.
    if (!failed.isFinished())
        return value.error;
    try {
        failed.result();
    } catch (...) {
        return api::ApiClient::describe(std::current_exception());
    }
    return value.error;
}

std::vector<Json> PeopleController::people() const
{
    const AsyncValue<std::vector<Json>>& value = m_people.value();
    return value.data ? *value.data : std::vector<Json>{};
}

std::vector<PeopleRow> PeopleController::rows() const
{
    return peopleRows(m_company, people());
}

QFuture<void> PeopleController::refresh()
{
    loadCompany();
    m_people.invalidate();
    return m_people.future().then([](const std::vector<Json>&) {});
}

void PeopleController::loadCompany()
{
    const int run = ++m_companyRun;
    // A company that cannot be read is left out without a message.
    continueOn(
        this, m_api.org(),
        [this, run](const Json& answer) {
            if (run != m_companyRun)
                return;
            const auto organisation = answer.is_object() ? answer.find("organisation") : answer.end();
            if (!answer.is_object() || organisation == answer.end() || !organisation->is_object()) {
                m_company.reset();
                emit changed();
                return;
            }
            continueOn(
                this, m_api.orgMembers(),
                [this, run, organisation = *organisation](const std::vector<Json>& members) {
                    if (run != m_companyRun)
                        return;
                    m_company = Company{organisation, members};
                    emit changed();
                },
                [this, run](std::exception_ptr) {
                    if (run != m_companyRun)
                        return;
                    m_company.reset();
                    emit changed();
                });
        },
        [this, run](std::exception_ptr) {
            if (run != m_companyRun)
                return;
            m_company.reset();
            emit changed();
        });
}

} // namespace tavrik::ui
