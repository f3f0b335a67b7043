#pragma once

#include "core/providers/async_value.h"
#include "core/providers/future_provider.h"
#include "features/shared/company.h"
#include "features/people/people_rows.h"
#include "platform/json.h"

#include <QFuture>
#include <QObject>

#include <optional>
#include <vector>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// What the people screen shows, without widgets: the people the user works with (the list that also
// feeds the names editor's suggestions) and the user's company, both asked for afresh on every visit and
// every refresh. Nothing is stored.
class PeopleController final : public QObject {
    Q_OBJECT
public:
    enum class Shown { loading, error, empty, list };

    PeopleController(api::ApiClient& api, FutureProvider<std::vector<Json>>& people,
                     QObject* parent = nullptr);

    Shown shown() const;
    std::optional<QString> error() const;
    const std::optional<Company>& company() const { return m_company; }
    std::vector<PeopleRow> rows() const;
    // Asks for both again; completes when the new people list has arrived.
    QFuture<void> refresh();

signals:
    void changed();

private:
    void loadCompany();
    std::vector<Json> people() const;

    api::ApiClient& m_api;
    FutureProvider<std::vector<Json>>& m_people;
    std::optional<Company> m_company;
    int m_companyRun = 0;
};

} // namespace tavrik::ui
