#include "core/direction/text_direction.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace tavrik::ui {
namespace {

TEST(TextDirection, FirstStrongLetterDecides)
{
    struct Case {
        QString text;
        Qt::LayoutDirection expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("مهمة اليوم"), Qt::RightToLeft},
        {QStringLiteral("12) - مهمة"), Qt::RightToLeft},
        {QStringLiteral("Call أحمد بخصوص العقد"), Qt::LeftToRight},
        {QStringLiteral("2024"), Qt::LeftToRight},
        {QString(), Qt::LeftToRight},
        {QStringLiteral("  ... !? "), Qt::LeftToRight},
        {QStringLiteral("😀 مرحبا"), Qt::LeftToRight}, // surrogate halves lie in a left-to-right range
        {QStringLiteral("שלום"), Qt::RightToLeft},
        {QStringLiteral("Ünal"), Qt::LeftToRight},
        {QString(QChar(0xFB50)) + QStringLiteral("abc"), Qt::RightToLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(directionOf(c.text), c.expected) << c.text.toStdString();
}

TEST(TextDirection, AutoDirectionFollowsEveryKeystrokeInAnArabicInterface)
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QLineEdit field;
    new AutoDirection(&field);
    EXPECT_EQ(field.layoutDirection(), Qt::LeftToRight) << "an empty field is left to right";
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("م"));
    QApplication::sendEvent(&field, &typed);
    EXPECT_EQ(field.layoutDirection(), Qt::RightToLeft);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.layoutDirection(), Qt::LeftToRight);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST(TextDirection, BidiTextShowsPlainTextInItsOwnDirection)
{
    BidiText text(QStringLiteral("<b>مرحبا</b>"));
    EXPECT_EQ(text.textFormat(), Qt::PlainText);
    EXPECT_EQ(text.layoutDirection(), Qt::LeftToRight) << "the tag's Latin letter comes first";
    text.setText(QStringLiteral("مرحبا Tavrik"));
    EXPECT_EQ(text.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(text.text(), u"مرحبا Tavrik");
}

} // namespace
} // namespace tavrik::ui
