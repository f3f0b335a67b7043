/*
 * Builds JSON task rows whose varying values follow from one number, so the same number gives the
 * same row in every run. serverTask takes the four keys of syncedRow, lays the task's own keys
 * over them and points to its list and tag through ids from idOf, so tasks whose numbers agree
 * modulo 40 share a list.
 */
#pragma once

#include "platform/json.h"

#include <cstdio>
#include <string>

// Rows as the server sends them in a pull's answer, for the benchmarks that serve one.
namespace tavrik::bench {

inline Json syncedRow(const std::string& id)
{
    return Json{{"id", id},
                {"created_at", "2026-03-01T08:00:00.000Z"},
                {"updated_at", "2026-03-02T09:30:00.000Z"},
                {"deleted_at", nullptr}};
}

// The id is the kind followed by 36 characters in the shape of a UUID: idOf("l", 3) gives
// l00000003-0003-4003-8015-000000000003, where 15 is 3 * 7 in hex. The buffer leaves room for a
// kind of up to 11 characters, and snprintf cuts off anything longer.
inline std::string idOf(const char* kind, qint64 n)
{
    char id[48];
    std::snprintf(id, sizeof id, "%s%08llx-%04llx-4%03llx-8%03llx-%012llx", kind, n, n % 0xffff, n % 0xfff,
                  (n * 7) % 0xfff, n);
    return id;
}

// A task as the server sends it: every key the application pushes, with the values of a busy list.
inline Json serverTask(int n)
{
    Json row = syncedRow(idOf("", n));
    row.update(Json{{"list", idOf("l", n % 40)},
                    {"title", "Call the supplier about order " + std::to_string(n) + " before noon"},
                    {"type", "text"},
                    {"transcript", ""},
                    {"done", n % 3 == 0},
                    {"done_at", n % 3 == 0 ? Json("2026-03-02T10:15:00.000Z") : Json(nullptr)},
                    {"scheduled_date", "2026-03-02"},
                    {"carried_since", nullptr},
                    {"is_recurring", false},
                    {"recurrence", "none"},
                    {"recur_weekday", nullptr},
                    {"reminder_at", nullptr},
                    {"reminder_time", ""},
                    {"position", n},
                    {"color", "#3563e9"},
                    {"priority", n % 4},
                    {"source", ""},
                    {"assignee", ""},
                    {"assignees", ""},
                    {"description", ""},
                    {"focused", false},
                    {"tags", Json::array({idOf("g", n % 12)})},
                    {"media", nullptr},
                    {"ref_task", nullptr},
                    {"ref_project_task", nullptr},
                    {"project", nullptr}});
    return row;
}

} // namespace tavrik::bench
