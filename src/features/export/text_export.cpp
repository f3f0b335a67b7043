/*
 * Turns task lists and notes into the text of an export file and suggests a name for it. The text
 * builders and the name builders are separate and touch no file, so a caller combines the two.
 * Both name builders pass the user's own words through safeName before adding the extension, so a
 * title cannot bring in a folder separator.
 */
#include "features/export/text_export.h"

#include "features/export/white_space.h"

#include <QLocale>
#include <QRegularExpression>

namespace tavrik::ui {

namespace {

// The file's own format, whatever the interface language.
const QLocale& usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString taskListAsText(const db::TaskList& list, const repo::TaskRecords& tasks, const QDate& today)
{
    const QString heading = list.isMain ? QStringLiteral("Main list — ") +
                                              usEnglish().toString(today, QStringLiteral("ddd, MMM d yyyy"))
                                        : list.name;
    QString text = QStringLiteral("# ") + heading + QStringLiteral("\n\n");
    for (const db::Task& task : tasks) {
        text += QStringLiteral("- [") + QChar(task.done ? u'x' : u' ') + QStringLiteral("] ") + task.title +
                u'\n';
        // An empty transcript, or one that only repeats the title, adds nothing.
        if (task.transcript.isEmpty() || task.transcript == task.title)
            continue;
        // Six spaces match the width of "- [ ] ", so each line of the transcript starts right
        // under the title.
        for (const QString& line : task.transcript.split(u'\n'))
            text += QStringLiteral("      ") + line + u'\n';
    }
    return text;
}

QString taskListFileName(const db::TaskList& list, const QDate& today)
{
    // Year, month and day in this order make the names of successive days sort by date.
    const QString name =
        list.isMain ? QStringLiteral("Main list ") + today.toString(QStringLiteral("yyyy-MM-dd")) : list.name;
    return safeName(name) + QStringLiteral(".txt");
}

QString noteAsMarkdown(const db::Note& note)
{
    return QStringLiteral("# ") + note.title + QStringLiteral("\n\n") + note.body + u'\n';
}

QString noteFileName(const db::Note& note)
{
    return safeName(note.title.isEmpty() ? QStringLiteral("note") : note.title) + QStringLiteral(".md");
}

QString safeName(const QString& text)
{
    static const QRegularExpression refused(QStringLiteral("[\\\\/:*?\"<>|]+"));
    return trimWhiteSpace(QString(text).replace(refused, QStringLiteral("-")));
}

} // namespace tavrik::ui
