/*
 * Checks the key that names a sticky note in the store, the text its bounds are stored as, and how
 * stored bounds are fitted to the screens at hand. The functions under test work on their
 * arguments alone, so no window or store is needed.
 */
#include "windows/sticky_args.h"
#include "windows/sticky_bounds.h"

#include <gtest/gtest.h>

namespace tavrik::windows {
namespace {

TEST(StickyArgsTest, KeysNameKindAndId)
{
    const StickyArgs main{.kind = QStringLiteral("main")};
    const StickyArgs note{.kind = QStringLiteral("note"), .id = QStringLiteral("n1")};
    EXPECT_EQ(main.key(), u"main");
    EXPECT_EQ(note.key(), u"note:n1");
    EXPECT_NE((StickyArgs{.kind = QStringLiteral("list"), .id = QStringLiteral("n1")}.key()), note.key())
        << "a list and a note with one id are different sticky notes";
}

TEST(StickyArgsTest, StoredKeysSplitAtTheFirstColonOnly)
{
    EXPECT_EQ(StickyArgs::fromKey(QStringLiteral("main")), (StickyArgs{.kind = QStringLiteral("main")}));
    EXPECT_EQ(StickyArgs::fromKey(QStringLiteral("list:a:b:c")),
              (StickyArgs{.kind = QStringLiteral("list"), .id = QStringLiteral("a:b:c")}));
}

TEST(StickyBoundsTest, StoredWithFractionalNumbersAndReadBack)
{
    EXPECT_EQ(encodeStickyBounds(QRectF(10, 20, 320, 420)), uR"({"x":10.0,"y":20.0,"w":320.0,"h":420.0})");
    EXPECT_EQ(decodeStickyBounds(QStringLiteral(R"({"x":10.5,"y":-20,"w":300,"h":250.25})")),
              QRectF(10.5, -20, 300, 250.25));
    // Each text breaks one rule: no text, no fields, a missing h, a number written as a string, a
    // width of zero, an array in place of the object.
    for (const char* text : {"", "{}", R"({"x":1,"y":2,"w":3})", R"({"x":"1","y":2,"w":3,"h":4})",
                             R"({"x":1,"y":2,"w":0,"h":4})", "[1,2,3,4]"})
        EXPECT_EQ(decodeStickyBounds(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(StickyBoundsTest, AWindowOffEveryScreenComesBackOntoTheFirst)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect bounds;
        QRect kept;
    };
    // At x 3500 the window goes to the right end of the first screen, 1920 - 320 = 1600, and at y
    // -400 just to the top, 0. A window larger than the screen is cut to it, so 4000 by 3000
    // becomes 1920 by 1080.
    for (const Case& c : std::vector<Case>{
             {{100, 100, 320, 420}, {100, 100, 320, 420}},
             {{2000, 50, 320, 420}, {2000, 50, 320, 420}},   // on the second screen
             {{-200, 100, 320, 420}, {-200, 100, 320, 420}}, // partly off, its bar within reach
             {{3500, 100, 320, 420}, {1600, 100, 320, 420}},
             {{100, -400, 320, 420}, {100, 0, 320, 420}},
             {{-5000, -5000, 4000, 3000}, {0, 0, 1920, 1080}},
         })
        EXPECT_EQ(keptOnScreen(c.bounds, screens), c.kept) << c.bounds.x() << "," << c.bounds.y();
}

} // namespace
} // namespace tavrik::windows
