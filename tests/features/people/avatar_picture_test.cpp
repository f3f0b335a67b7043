#include "features/drawer/app_drawer.h"
#include "features/people/person_avatar.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace tavrik::ui {
namespace {

const QColor red(0xE5, 0x39, 0x35);
const QColor blue(0x1E, 0x88, 0xE5);

// A picture as a 1-bit palette PNG holds it: red and blue pixels in a checkerboard, which smooth
// scaling turns into their mix.
QImage onePaletteBitPicture(int side)
{
    QImage mono(side, side, QImage::Format_Mono);
    mono.setColorTable({red.rgb(), blue.rgb()});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            mono.setPixel(x, y, (x + y) % 2);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    mono.save(&buffer, "PNG");
    // The header's bit depth and colour type: one bit per pixel, through a palette.
    EXPECT_EQ(int(png.at(24)), 1);
    EXPECT_EQ(int(png.at(25)), 3);
    return QImage::fromData(png);
}

::testing::AssertionResult isTheMix(const QColor& shown)
{
    const auto near = [](int value, int mean) { return std::abs(value - mean) <= 24; };
    if (near(shown.red(), (red.red() + blue.red()) / 2) &&
        near(shown.green(), (red.green() + blue.green()) / 2) &&
        near(shown.blue(), (red.blue() + blue.blue()) / 2))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown.name().toStdString() << " is not the mix of red and blue";
}

// Pictures several times larger than the circle, as uploaded ones are, keep their colours.
TEST(AvatarPictureTest, AOnePaletteBitPictureKeepsItsColoursWhenDrawnSmall)
{
    for (const int radius : {9, 14, 16}) {
        const QImage picture = onePaletteBitPicture(8 * radius);
        ASSERT_EQ(picture.format(), QImage::Format_Mono);
        const QImage drawn = avatarPixmap(QStringLiteral("Bo"), picture, radius, 1.0).toImage();
        EXPECT_TRUE(isTheMix(drawn.pixelColor(radius, radius))) << "radius " << radius;
    }
}

TEST(AvatarPictureTest, TheDrawersPictureKeepsTheColoursOfAOnePaletteBitPicture)
{
    AvatarView avatar;
    avatar.setImage(onePaletteBitPicture(400));
    const QImage drawn = avatar.grab().toImage();
    EXPECT_TRUE(isTheMix(drawn.pixelColor(drawn.rect().center())));
}

} // namespace
} // namespace tavrik::ui
