#pragma once

#include "data/db/gen/tables.h"

#include <QStringList>
#include <QTime>

#include <optional>

namespace tavrik::ui {

// The task's assignee names: the non-blank texts of its "assignees" JSON list when that decodes to a
// list, else its single trimmed "assignee" when not empty, else none.
QStringList assigneesOf(const db::Task& task);

// The task's tag ids; a stored value that is not a JSON list of texts gives none, so a damaged row
// still opens.
QStringList tagIdsOrNone(const db::Task& task);

// "HH:MM", both padded to two digits.
QString hourMinute(const QTime& time);

// "HH:MM" read back; none when the text is not two numbers of a valid time around a colon.
std::optional<QTime> parseHourMinute(const QString& text);

} // namespace tavrik::ui
