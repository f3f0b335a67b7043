#pragma once

#include "data/db/gen/tables.h"
#include "data/repository/task_records.h"

#include <QDate>
#include <QString>

#include <vector>

namespace tavrik::ui {

// A list as a Markdown checklist: a heading, an empty line, then one "- [ ]" or "- [x]" line per task
// in the order given, with a transcript that differs from the title indented under its task. A main
// list is headed by today's date instead of its name.
QString taskListAsText(const db::TaskList& list, const repo::TaskRecords& tasks, const QDate& today);
// The suggested ".txt" name for that checklist.
QString taskListFileName(const db::TaskList& list, const QDate& today);

// A note as a Markdown file: its title as the heading, then its body as stored.
QString noteAsMarkdown(const db::Note& note);
// The suggested ".md" name for a note; "note.md" when it has no title.
QString noteFileName(const db::Note& note);

// Each run of characters that file systems refuse becomes one "-", then the ends are trimmed.
QString safeName(const QString& text);

} // namespace tavrik::ui
