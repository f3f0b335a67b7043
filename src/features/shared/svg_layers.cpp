/*
 * Splits the text of an SVG illustration into layers that can be moved separately. tintAndParse
 * first puts the accent colour into the text, then parseAnimatedSvg walks the body from left to
 * right, turning each marked group into a moving layer and the text between groups into still
 * ones. Layers are stored in document order, which keeps the stacking when they are drawn in turn.
 * The work is plain text search, not XML parsing, so the exact spelling of the tags matters.
 */
#include "features/shared/svg_layers.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace tavrik::ui {

namespace {

// The match is literal: data-anim must be the group's first attribute, one space after "<g".
// Otherwise the group stays in a still layer.
const QLatin1String marker{"<g data-anim="};
const QLatin1String groupClose{"</g>"};
const QLatin1String svgClose{"</svg>"};

QRectF viewBoxOf(const QString& head)
{
    // The four numbers must be separated by white space: "0 0 24 24" is read, while "0,0,24,24"
    // falls back to 0 0 100 100.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(viewBox="\s*(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s*")re"));
    const auto match = pattern.match(head);
    if (!match.hasMatch())
        return {0, 0, 100, 100};
    bool ok[4] = {};
    const double x = match.captured(1).toDouble(&ok[0]);
    const double y = match.captured(2).toDouble(&ok[1]);
    const double w = match.captured(3).toDouble(&ok[2]);
    const double h = match.captured(4).toDouble(&ok[3]);
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return {0, 0, 100, 100};
    return {x, y, w, h};
}

// The next "<g" that opens a group ("<g " or "<g>"), not "<glyph" or similar.
qsizetype nextGroupOpening(const QString& body, qsizetype from)
{
    for (qsizetype at = body.indexOf(QLatin1String("<g"), from); at >= 0;
         at = body.indexOf(QLatin1String("<g"), at + 2)) {
        const qsizetype after = at + 2;
        if (after < body.size() && (body[after] == u' ' || body[after] == u'>'))
            return at;
    }
    return -1;
}

// The position of the group's own "</g>", counting the groups nested inside it; -1 when unclosed.
qsizetype groupEnd(const QString& body, qsizetype start)
{
    // The group at start is already open, so the count begins at 1 and the search just past its
    // "<g". With one group nested inside, the count goes 1, 2, 1, 0, and the second "</g>" is
    // returned.
    int depth = 1;
    qsizetype cursor = start + 2;
    for (;;) {
        const qsizetype close = body.indexOf(groupClose, cursor);
        if (close < 0)
            return -1;
        const qsizetype open = nextGroupOpening(body, cursor);
        if (open < 0 || open > close) {
            cursor = close + groupClose.size();
            if (--depth == 0)
                return close;
        } else {
            cursor = open + 2;
            ++depth;
        }
    }
}

// Reads name="value" pairs in double quotes; a repeated name keeps its last value.
std::map<QString, QString> attributesOf(const QString& startTag)
{
    static const QRegularExpression pattern(QStringLiteral(R"re(([A-Za-z0-9_-]+)="([^"]*)")re"));
    std::map<QString, QString> attributes;
    for (auto it = pattern.globalMatch(startTag); it.hasNext();) {
        const auto match = it.next();
        attributes[match.captured(1)] = match.captured(2);
    }
    return attributes;
}

// Separates an origin that is absent (valid, no point) from one that is unreadable (not valid),
// because the parser rejects the illustration only for the second.
struct Origin {
    bool valid = true;
    std::optional<QPointF> point;
};

// "50 60" gives the point (50, 60), "50" has one part and counts as absent, and "50 x" is not
// valid.
Origin originOf(const std::optional<QString>& text)
{
    if (!text)
        return {};
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList parts = text->split(space, Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return {};
    bool xOk = false;
    bool yOk = false;
    const double x = parts[0].toDouble(&xOk);
    const double y = parts[1].toDouble(&yOk);
    if (!xOk || !yOk)
        return {.valid = false};
    return {.point = QPointF(x, y)};
}

std::optional<QString> valueOf(const std::map<QString, QString>& attributes, const char* name)
{
    const auto found = attributes.find(QString::fromLatin1(name));
    if (found == attributes.end())
        return std::nullopt;
    return found->second;
}

} // namespace

bool SvgDoc::moves() const
{
    return std::any_of(layers.begin(), layers.end(), [](const SvgLayer& layer) { return layer.kind; });
}

std::optional<SvgDoc> parseAnimatedSvg(const QString& text)
{
    // The first ">" is taken as the end of the svg start tag, so the text must begin with that
    // tag, without an XML declaration or comment before it.
    const qsizetype headEnd = text.indexOf(u'>');
    if (headEnd < 0)
        return std::nullopt;
    const QString head = text.left(headEnd + 1);
    const qsizetype closing = text.lastIndexOf(svgClose);
    if (closing <= headEnd)
        return std::nullopt;
    const QString body = text.mid(headEnd + 1, closing - headEnd - 1);
    const auto layerOf = [&head](QStringView content) { return head + content.toString() + svgClose; };

    SvgDoc doc;
    doc.viewBox = viewBoxOf(head);
    qsizetype p = 0;
    for (;;) {
        // p marks the end of the text already cut. For A<g data-anim="x">B</g>C the layers are
        // still A, moving B and still C. The search resumes after the group's end, so a marked
        // group nested in another remains part of the outer layer.
        const qsizetype start = body.indexOf(marker, p);
        if (start < 0)
            break;
        const qsizetype end = groupEnd(body, start);
        // An unclosed group: everything from p on stays still.
        if (end < 0)
            break;
        if (start > p)
            doc.layers.push_back({.svg = layerOf(QStringView(body).mid(p, start - p))});
        // When the start tag has no ">" of its own, the search finds a later one; the limit keeps
        // the tag and the content inside this group.
        const qsizetype tagEnd = std::min(body.indexOf(u'>', start), end);
        const auto attributes = attributesOf(body.mid(start, tagEnd - start + 1));
        const Origin origin = originOf(valueOf(attributes, "data-origin"));
        if (!origin.valid)
            return std::nullopt;
        bool delayOk = false;
        // A missing or unreadable delay counts as 0: "0.2" gives 0.2, but "0.2s" gives 0.
        const double delay = valueOf(attributes, "data-delay").value_or(QString()).toDouble(&delayOk);
        const qsizetype contentStart = std::min(tagEnd + 1, end);
        // The layer holds only what is inside the group, so other attributes of the marked tag,
        // such as a transform, do not carry over.
        doc.layers.push_back({.svg = layerOf(QStringView(body).mid(contentStart, end - contentStart)),
                              .kind = valueOf(attributes, "data-anim"),
                              .origin = origin.point,
                              .delay = delayOk ? delay : 0});
        p = end + groupClose.size();
    }
    if (p < body.size())
        doc.layers.push_back({.svg = layerOf(QStringView(body).mid(p))});
    return doc;
}

QString accentHex(const QColor& accent)
{
    return accent.name(QColor::HexRgb).toLower();
}

std::optional<SvgDoc> tintAndParse(const QString& text, const QColor& accent)
{
    QString tinted = text;
    // Colouring comes before cutting, so the head and all layers share the accent. The match is
    // case-sensitive.
    tinted.replace(accentPlaceholder, accentHex(accent));
    return parseAnimatedSvg(tinted);
}

} // namespace tavrik::ui
