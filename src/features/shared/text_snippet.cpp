/*
 * Cuts text to a number of UTF-16 units and makes a one-line preview of a note; the cut comes
 * first, so a huge body costs only 400 units of replacing.
 */
#include "features/shared/text_snippet.h"

namespace tavrik::ui {

namespace {

// Far more than two lines of the widest row hold.
constexpr int snippetUnits = 400;

} // namespace

QString cutText(const QString& text, int maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    int end = qMax(0, maxUnits);
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

QString bodySnippet(const QString& body)
{
    QString snippet = cutText(body, snippetUnits);
    // The pair goes first: replaced one by one, its two characters would leave two spaces.
    snippet.replace(QLatin1String("\r\n"), QLatin1String(" "));
    snippet.replace(QLatin1Char('\n'), QLatin1Char(' '));
    snippet.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return snippet;
}

} // namespace tavrik::ui
