/*
 * Checks that illustrations are drawn correctly and that they use timers only while they move on
 * screen. Small drawings are written to a temporary directory, loaded into the widget and read
 * back pixel by pixel, while a fake timer factory moves the time by hand and counts the timers
 * still running. The later tests look at the same widget inside an empty state and a detail
 * placeholder, where the size of the pane, the visibility of the window and the palette decide
 * whether it shows, moves or is dimmed.
 */
#include "motion_fakes.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/shared/animated_svg.h"
#include "features/shared/empty_state.h"
#include "features/shared/master_detail.h"

#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;
using namespace std::chrono_literals;

namespace {

// Two accents that differ from each other and from the red and blue in the drawings, so a pixel
// tells which colour was used.
const QColor rose(0xe1, 0x1d, 0x48);
const QColor green(0x16, 0xa3, 0x4a);

// A red square in the middle that rises and fades in a loop, over a still accent band along the top.
const char* risingSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect x="0" y="0" width="100" height="20" fill="#38bdf8"/>
<rect x="0" y="80" width="100" height="20" fill="#0000ff"/>
<g data-anim="rise"><rect x="40" y="40" width="20" height="20" fill="#ff0000"/></g>
</svg>)";

const char* stillSquare = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
<rect x="40" y="40" width="20" height="20" fill="#ff0000"/>
</svg>)";

// Within a step or two of each channel, as blending at a last frame's opacity of 0.9999 may leave.
bool near(const QColor& a, const QColor& b)
{
    // Each channel is compared by itself, and alpha is left out.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

class AnimatedSvgTest : public ::testing::Test {
protected:
    // An existing file of that name is replaced, which the test of failed loads uses to mend a
    // broken drawing under the same path. The file is closed on return, so the text is on disk
    // before anyone loads it.
    QString file(const QString& name, const char* text)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        return path;
    }
    // grab() paints the widget afresh at its current time, so no paint event has to be waited for.
    static QColor pixel(QWidget& widget, int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

    QTemporaryDir dir;
    test::FakeTimerFactory timers;
    // Built on the timers, so it must stay declared after them. The widgets are locals of the
    // tests and are gone before either.
    test::VirtualMotion motion{timers};
};

TEST_F(AnimatedSvgTest, MovingPartsFollowTheTickerWhileShown)
{
    ui::AnimatedSvg art(file("rise.svg", risingSquare), QSize(100, 100), rose);
    EXPECT_FALSE(art.isAnimating());
    art.show();
    ASSERT_TRUE(art.isAnimating());
    // At the start of its loop the square is invisible; half-way it is in place and opaque.
    EXPECT_FALSE(near(pixel(art, 50, 50), Qt::red));
    timers.advance(1300ms);
    // The time advances in ticks and need not land exactly on 1.3, which is half of the rise's
    // loop.
    EXPECT_NEAR(art.time(), 1.3, 0.02);
    EXPECT_TRUE(near(pixel(art, 50, 50), Qt::red));
    art.hide();
    EXPECT_FALSE(art.isAnimating());
    // Stopping must really give the timer back; a hidden illustration that kept one would go on
    // waking the program.
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(AnimatedSvgTest, AStillDrawingNeverStartsTheTicker)
{
    ui::AnimatedSvg art(file("still.svg", stillSquare), QSize(100, 100), rose);
    art.show();
    ASSERT_TRUE(art.document());
    // Without a data-anim group the whole drawing is one layer, and there is nothing for a ticker
    // to move.
    EXPECT_EQ(art.document()->layers.size(), 1u);
    EXPECT_FALSE(art.isAnimating());
    EXPECT_EQ(pixel(art, 50, 50), QColor(Qt::red));
}

TEST_F(AnimatedSvgTest, ReducedAnimationDrawsEveryLayerStillAndStopsTheTicker)
{
    ui::AnimatedSvg art(file("rise.svg", risingSquare), QSize(100, 100), rose);
    art.show();
    ASSERT_TRUE(art.isAnimating());
    // Changed while the widget is shown and running, so it has to react to the setting and not
    // just read it when it is shown.
    motion.reduced.set(true);
    EXPECT_FALSE(art.isAnimating());
    EXPECT_EQ(timers.activeCount(), 0);
    // Unmoved: in place and fully drawn, although its loop would have it invisible now.
    EXPECT_EQ(pixel(art, 50, 50), QColor(Qt::red));
    motion.reduced.set(false);
    EXPECT_TRUE(art.isAnimating());

    // The second widget is created with the setting already on, so it must never start, where the
    // first one had to stop.
    motion.reduced.set(true);
    ui::AnimatedSvg later(file("rise.svg", risingSquare), QSize(100, 100), rose);
    later.show();
    EXPECT_FALSE(later.isAnimating());
}

TEST_F(AnimatedSvgTest, TheAccentReplacesThePlaceholderColourOnly)
{
    ui::AnimatedSvg art(file("rise.svg", risingSquare), QSize(100, 100), rose);
    art.show();
    // Drawing and widget are both 100 by 100, so coordinates are pixels: y = 10 is in the top
    // band, which takes the accent, and y = 90 in the blue one, which must not.
    EXPECT_EQ(pixel(art, 50, 10), rose);
    EXPECT_EQ(pixel(art, 50, 90), QColor(Qt::blue));
    art.setAccent(green);
    EXPECT_EQ(pixel(art, 50, 10), green);
    EXPECT_EQ(pixel(art, 50, 90), QColor(Qt::blue));
}

TEST_F(AnimatedSvgTest, AFailedLoadKeepsThePreviousDrawing)
{
    ui::AnimatedSvg art(file("rise.svg", risingSquare), QSize(100, 100), rose);
    art.show();
    ASSERT_TRUE(art.document());
    // A copy, because a pointer to the widget's document would follow any change and compare equal
    // to itself.
    const ui::SvgDoc shown = *art.document();

    art.setAssetPath(dir.filePath("missing.svg"));
    EXPECT_EQ(art.document()->layers, shown.layers);
    // The svg element is never closed, so this file can be read but not parsed, unlike the missing
    // one before it.
    const QString broken = file("broken.svg", R"(<svg viewBox="0 0 100 100"><rect/>)");
    art.setAssetPath(broken);
    EXPECT_EQ(art.document()->layers, shown.layers);
    EXPECT_TRUE(art.isAnimating());

    // The failed file and accent are not read again until one of them changes.
    file("broken.svg", stillSquare);
    art.setAssetPath(broken);
    EXPECT_EQ(art.document()->layers, shown.layers);
    art.setAccent(green);
    // The new accent made the widget read the file again: it now has the single layer of the still
    // square, and the ticker stops with it.
    EXPECT_EQ(art.document()->layers.size(), 1u);
    EXPECT_FALSE(art.isAnimating());
}

TEST_F(AnimatedSvgTest, EmptyStateShowsItsIllustrationOnlyInTallPanesAndOnlyMovesWhileShown)
{
    QWidget window;
    window.resize(400, 500);
    auto* empty = new ui::EmptyState(QStringLiteral("Nothing here"),
                                     QStringLiteral(":/assets/empty_lists.svg"), &window);
    empty->setGeometry(0, 0, 400, 500);
    window.show();
    ui::AnimatedSvg* art = empty->illustration();
    ASSERT_TRUE(art->document());
    EXPECT_EQ(art->size(), QSize(220, 220));
    EXPECT_TRUE(art->isVisible());
    EXPECT_TRUE(art->isAnimating());
    // The illustration must end above the message, without overlapping it.
    EXPECT_LT(art->geometry().bottom(), empty->messageLabel()->geometry().top());

    // A pane 120 high cannot hold an illustration of 220, so it is hidden, and hiding it must stop
    // the motion too.
    empty->resize(400, 120);
    EXPECT_FALSE(art->isVisible());
    EXPECT_FALSE(art->isAnimating());
    empty->resize(400, 500);
    EXPECT_TRUE(art->isAnimating());
    window.hide();
    EXPECT_FALSE(art->isAnimating());
}

TEST_F(AnimatedSvgTest, TheDetailPlaceholderMovesItsIllustrationAboveItsText)
{
    domain::Settings settings;
    // The system languages are given as a fixed list, so the text does not depend on the machine's
    // locale.
    ui::Localization localization(settings, [] { return QStringList{QStringLiteral("en")}; });
    ui::DetailPlaceholderView view(
        {QStringLiteral(":/assets/empty_projects.svg"),
         [](const AppLocalizations& l10n) { return l10n.detailSelectListOrNote(); }},
        localization);
    view.resize(600, 500);
    view.show();
    ui::AnimatedSvg* art = view.illustration();
    ASSERT_TRUE(art->document());
    EXPECT_EQ(art->size(), QSize(220, 220));
    // Centred across the view: (600 - 220) / 2 = 190.
    EXPECT_EQ(art->x(), 190);
    // The illustration and the line of text below it are centred together.
    EXPECT_EQ(art->y(), (500 - 220 - 16 - QFontMetrics(view.font()).height()) / 2);
    EXPECT_TRUE(art->isAnimating());
    view.hide();
    EXPECT_FALSE(art->isAnimating());
}

TEST_F(AnimatedSvgTest, EmptyScreensAndPanesDimTheirIllustrationOnADarkPalette)
{
    // The palette is shared by the whole process. Being declared first, the guard runs last, after
    // the views are gone, and also when a check ends the test early.
    const auto backToLight = qScopeGuard([] {
        ui::AppColors::apply(ui::Brightness::light, std::nullopt);
        emit ui::ThemeChanges::instance().changed();
    });
    domain::Settings settings;
    ui::Localization localization(settings, [] { return QStringList{QStringLiteral("en")}; });
    const QString square = file("still.svg", stillSquare);
    ui::EmptyState empty(QStringLiteral("Nothing here"), square);
    empty.resize(400, 500);
    empty.show();
    ui::DetailPlaceholderView placeholder(
        {square, [](const AppLocalizations& l10n) { return l10n.detailSelectListOrNote(); }}, localization);
    placeholder.resize(600, 500);
    placeholder.show();
    // What the view paints in the middle of its illustration, over nothing.
    const auto alphaAtTheIllustration = [](QWidget& view, const ui::AnimatedSvg* art) {
        // Only the children are drawn, onto a transparent image and without the window's
        // background, so the alpha read back is the opacity of the illustration itself.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(art->geometry().center()).alpha();
    };
    // 217 is 85 percent of 255. Light comes a second time to show that the dimming is taken off
    // again from views that have been dark.
    for (const auto& [brightness, alpha] :
         {std::pair{ui::Brightness::light, 255}, {ui::Brightness::dark, 217}, {ui::Brightness::light, 255}}) {
        ui::AppColors::apply(brightness, std::nullopt);
        emit ui::ThemeChanges::instance().changed();
        EXPECT_NEAR(alphaAtTheIllustration(empty, empty.illustration()), alpha, 2) << int(brightness);
        EXPECT_NEAR(alphaAtTheIllustration(placeholder, placeholder.illustration()), alpha, 2)
            << int(brightness);
    }
}

} // namespace
