/*
 * Measures how long two list screens take from a ready answer to painted rows, leaving out the
 * network. The answers are built once per benchmark, and each round makes a new model, view and
 * delegate with the clock paused, so no round reuses laid-out rows. The timed part turns the
 * answer into rows, hands them to the model and forces a paint. Two clocks run: the framework's
 * own, and a QElapsedTimer whose samples give the p50 and p95 figures. The view has to be shown
 * before the timed part, because a hidden widget is not painted.
 */
#include "memory_secure_store.h"

#include "data/api/api_client.h"
#include "features/people/department_controller.h"
#include "features/people/department_view.h"
#include "features/people/people_rows.h"
#include "features/people/people_view.h"
#include "features/people/person_avatar.h"
#include "l10n/gen/app_localizations.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include "support/bench_percentiles.h"

namespace {

using tavrik::bench::percentileMs;

using namespace tavrik;

// Each department gets a manager only while memberCount is at least departmentCount, and
// departments are equal in size only when it is a multiple: 1,000 over 50 gives 20 members each.
constexpr int memberCount = 1000;
constexpr int departmentCount = 50;
constexpr int employeeCount = 200;

// The answers of the people, organisation and members requests for a company of 1,000 members in 50
// departments, as the server sends them.
struct PeopleAnswers {
    std::vector<Json> people;
    ui::Company company;
};

PeopleAnswers peopleAnswers()
{
    PeopleAnswers answers;
    answers.company.organisation = {{"name", "Acme"}, {"my_role", "admin"}};
    // Member 0 gets id 2 and the admin role, the last member id 1001. Members 0 to 49 each manage
    // the department whose number they share, so member 57 lands in Department 7 as a plain member
    // under member 7. Id, name and email are the same in both answers.
    for (int i = 0; i < memberCount; ++i) {
        const std::string name = "Member " + std::to_string(i);
        const std::string email = "member" + std::to_string(i) + "@acme.example";
        const std::string department = "Department " + std::to_string(i % departmentCount);
        answers.company.members.push_back(
            {{"id", i + 2},
             {"name", name},
             {"username", "member" + std::to_string(i)},
             {"email", email},
             {"role", i == 0 ? "admin" : "member"},
             {"departments", Json::array({{{"name", department}, {"is_manager", i < departmentCount}}})}});
        answers.people.push_back({{"id", i + 2},
                                  {"name", name},
                                  {"email", email},
                                  {"departments", Json::array({department})},
                                  {"projects", Json::array({"Launch", "Website"})},
                                  {"lists", i % 3 == 0 ? Json::array({"Errands"}) : Json::array()}});
    }
    return answers;
}

// The answer of the overview request for a department of 200 employees with up to eight open tasks each.
Json overviewAnswer()
{
    Json projects = Json::array();
    for (int p = 0; p < 12; ++p)
        projects.push_back({{"id", "p-" + std::to_string(p)},
                            {"name", "Project " + std::to_string(p)},
                            {"color", "#3563e9"},
                            {"open", 40 + p},
                            {"done", 10},
                            {"unassigned_open", p % 3}});
    Json employees = Json::array();
    // The task count cycles through 0 to 8: employee 8 has eight tasks and employee 9 has none.
    // Over 200 employees that makes 793 tasks, with 23 employees left empty.
    for (int e = 0; e < employeeCount; ++e) {
        Json tasks = Json::array();
        for (int t = 0; t < e % 9; ++t)
            tasks.push_back({{"id", "t-" + std::to_string(e) + "-" + std::to_string(t)},
                             {"title", "An open task with a title long enough to wrap onto a second line " +
                                           std::to_string(t)},
                             {"project", projects[std::size_t(t % 12)]},
                             {"days_open", (e + t) % 30},
                             {"status", t % 2 ? "Review" : ""},
                             {"priority", t % 4},
                             {"assignee_count", 1 + t % 3}});
        // The open count is taken from the array itself, so the two agree. An employee without
        // tasks gets a null age, which keeps "nothing open" apart from an age of 0 days.
        employees.push_back({{"user",
                              {{"name", "Employee " + std::to_string(e)},
                               {"email", "e" + std::to_string(e) + "@acme.example"}}},
                             {"tasks", tasks},
                             {"open", tasks.size()},
                             {"done_week", e % 5},
                             {"oldest_open_days", tasks.empty() ? Json() : Json((e * 7) % 40)}});
    }
    return {
        {"department", {{"name", "Sales"}, {"manager", {{"name", "Olga"}}}, {"member_count", employeeCount}}},
        {"projects", projects},
        {"employees", employees},
        {"generated_at", "2026-03-12T09:05:00Z"}};
}

struct Client {
    Client()
        : api(api::ApiClient::Options{.serverUrl = QStringLiteral("http://127.0.0.1:9"),
                                      .secureStore = &secrets})
    {
    }
    // Declared before `api`, which is given its address: members are destroyed in reverse order,
    // so the store outlives the client.
    test::MemorySecureStore secrets;
    api::ApiClient api;
};

// From the people and company answers to the first rows of the people screen painted.
void BM_PeopleScreenFirstRows(benchmark::State& state)
{
    const PeopleAnswers answers = peopleAnswers();
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    Client client;
    std::vector<qint64> times;
    for (auto _ : state) {
        state.PauseTiming();
        // The pictures and the model come before the view because its delegate refers to both. At
        // the end of a round the view goes first and takes the delegate, its child, with it.
        ui::AvatarPictures pictures(client.api);
        ui::PeopleModel model;
        model.setTexts({.company = l10n->peopleCompany(),
                        .managedOnWeb = l10n->peopleManagedOnWeb(QStringLiteral("127.0.0.1/organisation/")),
                        .noDepartment = l10n->peopleNoDepartment(),
                        .sharedWithMe = l10n->peopleSharedWithMe(),
                        .empty = l10n->peopleEmpty(),
                        .manager = l10n->roleManager(),
                        .members = [&l10n](int n) { return l10n->peopleMembers(n); }});
        QListView view;
        view.setModel(&model);
        view.setItemDelegate(new ui::PeopleDelegate(model, pictures, &view));
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(480, 800);
        view.show();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // All 1,000 members are turned into rows here, while painting is limited to what fits the
        // viewport. repaint() paints before it returns; update() would only queue the work and end
        // the sample too early.
        model.setRows(ui::peopleRows(answers.company, answers.people));
        view.viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    state.counters["p50_ms"] = percentileMs(times, 0.5);
    state.counters["p95_ms"] = percentileMs(times, 0.95);
    std::printf("people screen, %d members in %d departments: first rows painted p50 %.2f ms, p95 %.2f ms\n",
                memberCount, departmentCount, percentileMs(times, 0.5), percentileMs(times, 0.95));
}
BENCHMARK(BM_PeopleScreenFirstRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// From the overview answer to the first rows of the department overview painted.
void BM_DepartmentOverviewFirstRows(benchmark::State& state)
{
    const Json overview = overviewAnswer();
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    Client client;
    std::vector<qint64> times;
    for (auto _ : state) {
        state.PauseTiming();
        ui::AvatarPictures pictures(client.api);
        ui::DepartmentModel model;
        // The two count texts are callbacks that hold `l10n` by reference, so `l10n` has to stay
        // outside the loop, where it outlives each model.
        model.setTexts({.manager = l10n->roleManager(),
                        .open = l10n->departmentOpen(),
                        .doneWeek = l10n->departmentDoneWeek(),
                        .oldestOpen = l10n->departmentOldestOpen(),
                        .nothingAssigned = l10n->departmentNothingAssigned(),
                        .days = [&l10n](int n) { return l10n->departmentDays(n); },
                        .unassigned = [&l10n](int n) { return l10n->departmentUnassigned(n); }});
        QListView view;
        view.setModel(&model);
        view.setItemDelegate(new ui::DepartmentDelegate(model, pictures, &view));
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(480, 800);
        view.show();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        model.setRows(ui::departmentRows(overview, QStringLiteral("oldest"), *l10n));
        view.viewport()->repaint();
        // The view and the model are destroyed after this sample but with the framework's clock
        // running, so its time per round includes that work and p50_ms does not.
        times.push_back(timer.nsecsElapsed());
    }
    state.counters["p50_ms"] = percentileMs(times, 0.5);
    state.counters["p95_ms"] = percentileMs(times, 0.95);
    std::printf("department overview, %d employees: first rows painted p50 %.2f ms, p95 %.2f ms\n",
                employeeCount, percentileMs(times, 0.5), percentileMs(times, 0.95));
}
BENCHMARK(BM_DepartmentOverviewFirstRows)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
