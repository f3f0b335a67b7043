/*
 * Rewrites bare addresses as Markdown links and turns a tapped target into a QUrl.
 * autoLinkMarkdown walks the protected spans, copies them unchanged and hands the text between
 * them to linkify, which passes each address found there to linkForm. Both loops keep the end of
 * the last match in "copied", so the text between matches and after the last one is carried over.
 */
#include "markdown_links.h"

#include "data/notes/markdown_patterns.h"

namespace tavrik::notes {

namespace {

const QLatin1String wwwPrefix("www.");

bool mayHoldAddress(QStringView text)
{
    return text.contains(QLatin1String("http")) || text.contains(wwwPrefix);
}

// Sentence punctuation and emphasis markers after an address belong to the prose, not the link.
bool isTrailing(QChar c)
{
    return QStringView(u".,;:!?'\"*_~").contains(c);
}

QString linkForm(const QString& matched)
{
    QString address = matched;
    while (!address.isEmpty() && isTrailing(address.back()))
        address.chop(1);
    const QString trailing = matched.sliced(address.size());
    if (address.isEmpty() || address == wwwPrefix || address == QLatin1String("www"))
        return matched;
    const QString target = address.startsWith(wwwPrefix) ? QStringLiteral("https://") + address : address;
    return QLatin1Char('[') + address + QLatin1String("](") + target + QLatin1Char(')') + trailing;
}

// Matched against the stretch alone, so an address right after a protected span still counts as
// starting a word.
QString linkify(const QString& stretch)
{
    if (!mayHoldAddress(stretch))
        return stretch;
    QString result;
    qsizetype copied = 0;
    auto matches = patterns::bareUrlRe().globalMatch(stretch);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += QStringView(stretch).sliced(copied, match.capturedStart() - copied);
        result += linkForm(match.captured(1));
        copied = match.capturedEnd();
    }
    result += QStringView(stretch).sliced(copied);
    return result;
}

} // namespace

QString autoLinkMarkdown(const QString& text)
{
    if (!mayHoldAddress(text))
        return text;
    QString result;
    qsizetype copied = 0;
    auto matches = patterns::protectedRe().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        result += linkify(text.sliced(copied, match.capturedStart() - copied));
        result += match.capturedView();
        copied = match.capturedEnd();
    }
    result += linkify(text.sliced(copied));
    return result;
}

std::optional<QUrl> linkUri(const std::optional<QString>& target)
{
    if (!target)
        return std::nullopt;
    QString trimmed = patterns::trimmedWhitespace(*target).toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(wwwPrefix))
        trimmed.prepend(QLatin1String("https://"));
    // Strict mode makes a malformed target invalid instead of having QUrl repair it into something
    // the note did not say.
    const QUrl uri(trimmed, QUrl::StrictMode);
    if (!uri.isValid())
        return std::nullopt;
    return uri;
}

} // namespace tavrik::notes
