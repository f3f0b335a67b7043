/*
 * Tests the checker that finds unreadable text in a window as it is drawn. Each fixture test fills
 * a dark window with labels or a list, shows it through shown(), and compares the report: how many
 * texts were checked, and which were unreadable against which background. The count matters as
 * much as the list, since text that was skipped and text that passed both leave the list empty.
 */
#include "readable_contrast.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrik::test {
namespace {

// A window on a dark ground, with what a test puts in it.
class ReadableContrastTest : public ::testing::Test {
protected:
    ReadableContrastTest()
    {
        window.setStyleSheet(QStringLiteral("QWidget#window { background: #0f1117; }"));
        window.setObjectName(QStringLiteral("window"));
        window.setAttribute(Qt::WA_StyledBackground);
        window.resize(360, 300);
        // The layout belongs to the window from here on, so addLabel can rely on window.layout().
        new QVBoxLayout(&window);
    }

    QLabel* addLabel(const QString& sheet, const QString& text = QStringLiteral("Appearance"))
    {
        auto* label = new QLabel(text, &window);
        label->setStyleSheet(sheet);
        window.layout()->addWidget(label);
        return label;
    }

    ContrastReport shown()
    {
        window.show();
        // Lets the pending layout and paint events run, so that the labels have their final places
        // before they are measured.
        QCoreApplication::processEvents();
        return checkContrast(window);
    }

    QWidget window;
};

TEST(ContrastRatioTest, FollowsTheGuidelinesFormula)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 = 21 for
    // white and black, and 1.05 / 1.05 = 1 for equal colours.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(contrastRatio(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#14161d"), QColor("#0f1117")), 1.05, 0.02);
}

TEST_F(ReadableContrastTest, DarkTextOnTheDarkGroundIsFoundAndLightTextIsNot)
{
    addLabel(QStringLiteral("color: #14161d; font-size: 14px;"), QStringLiteral("Dark"));
    addLabel(QStringLiteral("color: #eceef3; font-size: 14px;"), QStringLiteral("Light"));
    const ContrastReport report = shown();
    EXPECT_EQ(report.checked, 2);
    // An assertion that ends the test, because the lines below index the list and would read past
    // its end if it were empty.
    ASSERT_EQ(report.unreadable.size(), 1u) << describe(report.unreadable);
    EXPECT_EQ(report.unreadable[0].text, u"Dark");
    EXPECT_EQ(report.unreadable[0].background, QColor("#0f1117"));
    // The two colours are about 1.05:1 apart, so 1.2 leaves room for rounding.
    EXPECT_LT(report.unreadable[0].ratio, 1.2);
}

TEST_F(ReadableContrastTest, SmallMutedTextThatMeetsTheRatioPassesThoughItsGlyphsAreThin)
{
    // Replaces the fixture's dark ground with white for this test alone.
    window.setStyleSheet(QStringLiteral("QWidget#window { background: #ffffff; }"));
    // 3.9:1, drawn 11 pixels high: anti-aliasing never reaches the full colour.
    addLabel(QStringLiteral("color: #7b8194; font-size: 11px;"), QStringLiteral("il1 .,:;"));
    const ContrastReport report = shown();
    EXPECT_EQ(report.checked, 1);
    EXPECT_TRUE(report.unreadable.empty()) << describe(report.unreadable);
}

TEST_F(ReadableContrastTest, TextOnItsOwnBadgeIsMeasuredAgainstTheBadge)
{
    // Measured against the window, the verdicts would turn round: the light "4" would read well
    // and the blue "3" would reach only about 2.1:1.
    addLabel(QStringLiteral("background: #e3eafc; color: #1e3fa8; padding: 6px;"), QStringLiteral("3"));
    addLabel(QStringLiteral("background: #e3eafc; color: #eceef3; padding: 6px;"), QStringLiteral("4"));
    const ContrastReport report = shown();
    ASSERT_EQ(report.unreadable.size(), 1u) << describe(report.unreadable);
    EXPECT_EQ(report.unreadable[0].text, u"4");
    EXPECT_EQ(report.unreadable[0].background, QColor("#e3eafc"));
}

TEST_F(ReadableContrastTest, RowsColouredByItemRulesAreMeasuredAsDrawn)
{
    // The palette of the list says light text; the item rule draws it dark.
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("Account"), QStringLiteral("Language")});
    list->setStyleSheet(
        QStringLiteral("QListWidget { background: transparent; color: #eceef3; border: none; }"
                       " QListWidget::item { color: #14161d; font-weight: 600; padding: 6px; }"));
    window.layout()->addWidget(list);
    const ContrastReport report = shown();
    // Both rows must be reported, each as a text of its own. Judged by the list's light colour,
    // neither would be.
    ASSERT_EQ(report.unreadable.size(), 2u) << describe(report.unreadable);
    EXPECT_EQ(report.unreadable[0].text, u"Account");
    EXPECT_LT(report.unreadable[1].ratio, 1.5);
}

TEST_F(ReadableContrastTest, WhatCannotBeSeenOrUsedIsLeftOut)
{
    // Hidden explicitly, so showing the window later does not bring it back.
    addLabel(QStringLiteral("color: #14161d;"), QStringLiteral("hidden"))->hide();
    addLabel(QStringLiteral("color: #14161d;"), QStringLiteral("disabled"))->setEnabled(false);
    // A veil over the whole window hides the unreadable text under it.
    addLabel(QStringLiteral("color: #14161d;"), QStringLiteral("under the veil"));
    auto* veil = new QWidget(&window);
    veil->setObjectName(QStringLiteral("veil"));
    veil->setAttribute(Qt::WA_StyledBackground);
    veil->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 120);"));
    // Kept out of the first report, which must still find the one visible, enabled label.
    veil->hide();
    const ContrastReport report = shown();
    // The veil is in no layout, so it has to be sized by hand, and only after the window has its
    // final size.
    veil->setGeometry(window.rect());
    veil->show();
    veil->raise();
    const ContrastReport veiled = checkContrast(window);
    EXPECT_EQ(report.checked, 1);
    EXPECT_EQ(report.unreadable.size(), 1u) << describe(report.unreadable);
    // The veil is partly see-through (alpha 120 of 255), yet the text below it is no longer
    // checked at all.
    EXPECT_EQ(veiled.checked, 0);
}

TEST_F(ReadableContrastTest, TextScrolledOutOfSightIsLeftOut)
{
    auto* scroll = new QScrollArea(&window);
    scroll->setFixedHeight(60);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // Made without a parent, as setWidget below hands it to the scroll area.
    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* column = new QVBoxLayout(content);
    auto* top = new QLabel(QStringLiteral("top"), content);
    top->setStyleSheet(QStringLiteral("color: #eceef3;"));
    column->addWidget(top);
    // The area is 60 pixels high, so a gap of 400 puts the second label well below the visible
    // part.
    column->addSpacing(400);
    auto* bottom = new QLabel(QStringLiteral("bottom"), content);
    bottom->setStyleSheet(QStringLiteral("color: #14161d;"));
    column->addWidget(bottom);
    scroll->setWidget(content);
    window.layout()->addWidget(scroll);
    const ContrastReport report = shown();
    // Only "top" counts. Had "bottom" been measured, its dark colour would have put it in the
    // unreadable list.
    EXPECT_EQ(report.checked, 1);
    EXPECT_TRUE(report.unreadable.empty()) << describe(report.unreadable);
}

} // namespace
} // namespace tavrik::test
