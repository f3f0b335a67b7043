/*
 * Lists the titles of task records in the order given, duplicates kept; no tasks give an empty
 * list.
 */
#pragma once

#include "data/db/gen/tables.h"

#include <QStringList>

#include <vector>

namespace tavrik::test {

inline QStringList titles(const std::vector<db::Task>& tasks)
{
    QStringList result;
    for (const db::Task& task : tasks)
        result << task.title;
    return result;
}

} // namespace tavrik::test
