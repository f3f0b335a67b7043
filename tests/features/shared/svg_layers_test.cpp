/*
 * Pins how an SVG text is cut into still and moving layers, and how the accent colour is put in
 * before the cut. A table of cases gives the body of a drawing and the layers expected from it;
 * small helpers wrap both in the same opening and closing tags, because each layer must be a
 * complete SVG of its own. Further tests cover the view box, input that must fail, and the
 * illustrations bundled as resources, which have to satisfy the same parser.
 */
#include "features/shared/svg_layers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tavrik::ui;

namespace {

// The view box differs from the 100 by 100 fallback, so a header that was not read would show up
// in the cases.
const QString head =
    QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">)svg");

QString svg(const QString& body)
{
    return head + body + QStringLiteral("</svg>");
}

// Wraps expected content just as svg() wraps the input: a layer keeps the opening tag of its
// source, and with it the same coordinates.
QString layer(const QString& content)
{
    return head + content + QStringLiteral("</svg>");
}

// What one layer should hold. No kind means that it stays still, and no origin that it turns
// around the centre.
struct ExpectedLayer {
    QString content;
    std::optional<QString> kind;
    std::optional<QPointF> origin;
    double delay = 0;
};

struct ParseCase {
    const char* name;
    QString body;
    std::vector<ExpectedLayer> layers;
};

// Layers keep the order of the drawing, and a marked group gives only its content, without its own
// tag. In the second case a rectangle, a swinging circle and another rectangle become three
// layers, the middle one turning around (20, 30) with a delay of 0.5. Only a group whose first
// attribute is data-anim counts as marked.
TEST(ParseAnimatedSvgTest, CutsStillAndMovingLayers)
{
    const QString rect = QStringLiteral(R"svg(<rect width="10" height="10"/>)svg");
    const QString circle = QStringLiteral(R"svg(<circle r="4"/>)svg");
    const ParseCase cases[] = {
        {"no marked group: one still layer", rect + circle, {{rect + circle}}},
        {"still, moving, still",
         rect + QStringLiteral(R"svg(<g data-anim="swing" data-origin="20 30" data-delay="0.5">)svg") +
             circle + QStringLiteral("</g>") + rect,
         {{rect}, {circle, QStringLiteral("swing"), QPointF(20, 30), 0.5}, {rect}}},
        {"another attribute before data-anim keeps the group still",
         QStringLiteral(R"svg(<g id="a" data-anim="swing">)svg") + circle + QStringLiteral("</g>"),
         {{QStringLiteral(R"svg(<g id="a" data-anim="swing">)svg") + circle + QStringLiteral("</g>")}}},
        {"nested groups move with their marked parent, a marked child included",
         QStringLiteral(R"svg(<g data-anim="float"><g fill="red">)svg") + circle +
             QStringLiteral(R"svg(</g><g data-anim="pop">)svg") + rect + QStringLiteral("</g></g>"),
         {{QStringLiteral(R"svg(<g fill="red">)svg") + circle +
               QStringLiteral(R"svg(</g><g data-anim="pop">)svg") + rect + QStringLiteral("</g>"),
           QStringLiteral("float")}}},
        {"an unclosed group: the rest from the last moving part stays still",
         QStringLiteral(R"svg(<g data-anim="hover">)svg") + rect + QStringLiteral("</g>") + circle +
             QStringLiteral(R"svg(<g data-anim="pop">)svg") + rect,
         {{rect, QStringLiteral("hover")}, {circle + QStringLiteral(R"svg(<g data-anim="pop">)svg") + rect}}},
        {"an unclosed group with nothing before it",
         QStringLiteral(R"svg(<g data-anim="pop">)svg") + rect,
         {{QStringLiteral(R"svg(<g data-anim="pop">)svg") + rect}}},
        {"data-origin with one or three numbers turns around the centre",
         QStringLiteral(R"svg(<g data-anim="pop" data-origin="5">)svg") + rect +
             QStringLiteral(R"svg(</g><g data-anim="pop" data-origin="1 2 3">)svg") + circle +
             QStringLiteral("</g>"),
         {{rect, QStringLiteral("pop")}, {circle, QStringLiteral("pop")}}},
        {"an unreadable delay is no delay; the group's own attributes are dropped",
         QStringLiteral(R"svg(<g data-anim="rise" data-delay="soon" transform="scale(2)" fill="#000">)svg") +
             rect + QStringLiteral("</g>"),
         {{rect, QStringLiteral("rise")}}},
        {"a later duplicate attribute wins",
         QStringLiteral(R"svg(<g data-anim="rise" data-anim="hover" data-delay="1" data-delay="2">)svg") +
             rect + QStringLiteral("</g>"),
         {{rect, QStringLiteral("hover"), std::nullopt, 2}}},
        {"names that merely begin with g are not groups",
         QStringLiteral(R"svg(<g data-anim="swing"><glyph/>)svg") + rect + QStringLiteral("</g>"),
         {{QStringLiteral("<glyph/>") + rect, QStringLiteral("swing")}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = parseAnimatedSvg(svg(c.body));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->viewBox, QRectF(0, 0, 200, 100));
        // Stops on a wrong count, since the loop below indexes both lists by the expected size.
        ASSERT_EQ(doc->layers.size(), c.layers.size());
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            EXPECT_EQ(doc->layers[i].svg, layer(c.layers[i].content)) << i;
            EXPECT_EQ(doc->layers[i].kind, c.layers[i].kind) << i;
            EXPECT_EQ(doc->layers[i].origin, c.layers[i].origin) << i;
            EXPECT_DOUBLE_EQ(doc->layers[i].delay, c.layers[i].delay) << i;
        }
    }
}

// Only four numbers separated by spaces, in double quotes, are read. Commas, single quotes or a
// missing attribute give 0 0 100 100 and are no failure.
TEST(ParseAnimatedSvgTest, ReadsTheViewBoxOnlyInItsPlainForm)
{
    const struct {
        const char* openingTag;
        QRectF viewBox;
    } cases[] = {
        {R"svg(<svg viewBox="-10 5.5 40 20">)svg", QRectF(-10, 5.5, 40, 20)},
        {R"svg(<svg viewBox="0,0,40,20">)svg", QRectF(0, 0, 100, 100)},
        {R"svg(<svg width="40">)svg", QRectF(0, 0, 100, 100)},
        {R"svg(<svg viewBox='0 0 40 20'>)svg", QRectF(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        const auto doc = parseAnimatedSvg(QString::fromLatin1(c.openingTag) + QStringLiteral("</svg>"));
        ASSERT_TRUE(doc) << c.openingTag;
        EXPECT_EQ(doc->viewBox, c.viewBox) << c.openingTag;
    }
}

// The first text never ends its opening tag and the second has no closing one. An origin with
// words in it fails the whole parse, unlike one with the wrong count of numbers, which is merely
// ignored, or an unreadable delay, which counts as zero.
TEST(ParseAnimatedSvgTest, FailsOnBrokenFiles)
{
    const char* broken[] = {
        "<svg viewBox=\"0 0 10 10\"",
        "<svg viewBox=\"0 0 10 10\"><rect/>",
        "<svg viewBox=\"0 0 10 10\"><g data-anim=\"pop\" data-origin=\"left top\"><rect/></g></svg>",
        "<svg viewBox=\"0 0 10 10\"><g data-anim=\"pop\" data-origin=\"4 x\"><rect/></g></svg>",
    };
    for (const char* text : broken)
        EXPECT_FALSE(parseAnimatedSvg(QString::fromLatin1(text))) << text;
}

TEST(ParseAnimatedSvgTest, TintingReplacesOnlyTheExactAccentPlaceholder)
{
    // The placeholder stands both in still parts and in a moving group; its upper-case spelling
    // and the other colour must come through untouched.
    const QString text = svg(QStringLiteral(
        R"svg(<rect fill="#38bdf8"/><g data-anim="pop"><circle stroke="#38bdf8" fill="#38BDF8"/></g><path fill="#0f172a"/>)svg"));
    // The accent is half transparent here, but only red, green and blue go into the text, giving
    // "#e11d48".
    const auto doc = tintAndParse(text, QColor(0xE1, 0x1D, 0x48, 0x80));
    ASSERT_TRUE(doc);
    // The rectangle before the group, the group itself and the path after it.
    ASSERT_EQ(doc->layers.size(), 3u);
    EXPECT_EQ(doc->layers[0].svg, layer(QStringLiteral(R"svg(<rect fill="#e11d48"/>)svg")));
    EXPECT_EQ(doc->layers[1].svg,
              layer(QStringLiteral(R"svg(<circle stroke="#e11d48" fill="#38BDF8"/>)svg")));
    EXPECT_EQ(doc->layers[2].svg, layer(QStringLiteral(R"svg(<path fill="#0f172a"/>)svg")));
}

TEST(ParseAnimatedSvgTest, EveryBundledIllustrationParsesAndMoves)
{
    const char* assets[] = {"empty_main.svg",  "empty_main_full.svg", "empty_list.svg",
                            "empty_lists.svg", "empty_projects.svg",  "empty_archive.svg"};
    for (const char* name : assets) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(":/assets/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Without the placeholder, tinting would leave the illustration in its own colours and
        // report nothing.
        EXPECT_TRUE(text.contains(accentPlaceholder));
        const auto doc = parseAnimatedSvg(text);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->viewBox, QRectF(0, 0, 220, 220));
        // At least one layer has to move; a group marked in a way the parser does not recognise
        // would quietly stay still.
        EXPECT_TRUE(doc->moves());
        for (const SvgLayer& layer : doc->layers) {
            // Still layers have no kind. For the others a misspelt name fails here, since the
            // parser hands the name on as written.
            if (layer.kind) {
                EXPECT_TRUE(QStringList({"swing", "float", "hover", "rise", "pop"}).contains(*layer.kind))
                    << layer.kind->toStdString();
            }
        }
    }
}

} // namespace
