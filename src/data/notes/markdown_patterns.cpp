/*
 * Holds the regular expressions and the whitespace rules that block splitting and link making
 * share. Each pattern is a function-local static built by compiled(), and they spell whitespace
 * through the two macros, which are undefined again after the last pattern.
 */
#include "markdown_patterns.h"

namespace tavrik::notes::patterns {

namespace {

// ECMAScript's \s as bare class members, so negated classes can use them too; written out because PCRE2's \s
// differs (ASCII only, or without U+FEFF in Unicode mode).
#define TAVRIK_WS                                                                                            \
    "\\t\\n\\x{0B}\\f\\r "                                                                                   \
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
#define TAVRIK_S "[" TAVRIK_WS "]"

QRegularExpression compiled(const char* pattern)
{
    QRegularExpression re(QString::fromLatin1(pattern));
    // Compiles now, so later matches from any thread only read it.
    re.optimize();
    Q_ASSERT(re.isValid());
    return re;
}

} // namespace

const QRegularExpression& fenceRe()
{
    static const QRegularExpression re = compiled("^" TAVRIK_S "{0,3}(```|~~~)");
    return re;
}

const QRegularExpression& headingRe()
{
    // White space or the end must follow the marks, so "# a" and a lone "#" are headings, while
    // "#tag" and seven marks in a row are not.
    static const QRegularExpression re = compiled("^" TAVRIK_S "{0,3}#{1,6}(" TAVRIK_S "|\\z)");
    return re;
}

const QRegularExpression& hrRe()
{
    // One branch for each marker, so "- - -" matches but "--*" does not. "- - -" also fits
    // listItemRe, so callers must try this pattern first.
    static const QRegularExpression re = compiled("^" TAVRIK_S "{0,3}(?:-" TAVRIK_S "*){3,}\\z"
                                                  "|^" TAVRIK_S "{0,3}(?:\\*" TAVRIK_S "*){3,}\\z"
                                                  "|^" TAVRIK_S "{0,3}(?:_" TAVRIK_S "*){3,}\\z");
    return re;
}

const QRegularExpression& listItemRe()
{
    static const QRegularExpression re = compiled("^" TAVRIK_S "{0,3}(?:[-*+]|[0-9]{1,9}[.)])" TAVRIK_S);
    return re;
}

const QRegularExpression& protectedRe()
{
    // Alternatives are tried from left to right: the fences must stand before inline code, or the
    // first two backticks of a fence would match as an empty code span. An unclosed fence protects
    // everything up to the end.
    static const QRegularExpression re = compiled("(```[\\s\\S]*?(?:```|\\z))"
                                                  "|(~~~[\\s\\S]*?(?:~~~|\\z))"
                                                  "|(`[^`\\n]*`)"
                                                  "|(!?\\[[^\\]\\n]*\\]\\([^)\\n]*\\))"
                                                  "|(<[a-zA-Z][a-zA-Z0-9+.-]*:[^>" TAVRIK_WS "]*>)");
    return re;
}

const QRegularExpression& bareUrlRe()
{
    static const QRegularExpression re =
        compiled("(?<![A-Za-z0-9_/@.])((?:https?://|www\\.)[^" TAVRIK_WS "<>()\\[\\]]+)");
    return re;
}

#undef TAVRIK_S
#undef TAVRIK_WS

bool isWhitespace(QChar c)
{
    // The same set as TAVRIK_WS, with 0x09 to 0x0D as one range. Change both together, or trimming
    // and the patterns will disagree.
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

// Returns a view into the caller's text, which must outlive it. Blank text gives an empty view.
QStringView trimmedWhitespace(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isWhitespace(text[first]))
        ++first;
    while (last > first && isWhitespace(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

} // namespace tavrik::notes::patterns
