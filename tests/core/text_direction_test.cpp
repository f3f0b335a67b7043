#include "core/direction/interface_alignment.h"
#include "core/direction/text_direction.h"
#include "text_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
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

// A multi-line field lines its text up by its document: each text starts at the side its own direction
// begins, in either interface.
TEST(TextDirection, AMultiLineFieldStartsItsTextAtTheSideOfItsDirection)
{
    for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(interface);
        QPlainTextEdit field;
        new AutoDirection(&field);
        field.resize(600, 80);
        field.show();
        for (const QString& text : {QStringLiteral("مهمة اليوم"), QStringLiteral("Today's task")}) {
            field.setPlainText(text);
            const QImage shot = field.viewport()->grab().toImage();
            const QColor background = shot.pixelColor(shot.width() / 2, shot.height() - 3);
            const auto [first, end] = test::inkColumns(shot, shot.rect().adjusted(0, 0, 0, -20), background);
            ASSERT_LT(first, end);
            if (directionOf(text) == Qt::RightToLeft)
                EXPECT_GT(end, shot.width() - 20) << interface;
            else
                EXPECT_LT(first, 20) << interface;
        }
    }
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

TEST(TextDirection, AlignmentsAreMadeAbsoluteByTheInterfaceDirection)
{
    struct Case {
        Qt::Alignment given;
        Qt::LayoutDirection interface;
        Qt::Alignment expected;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignAbsolute;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute;
    const std::vector<Case> cases{
        {Qt::AlignLeading | Qt::AlignVCenter, Qt::LeftToRight, left | Qt::AlignVCenter},
        {Qt::AlignLeading | Qt::AlignTop, Qt::RightToLeft, right | Qt::AlignTop},
        {Qt::AlignTrailing, Qt::LeftToRight, right},
        {Qt::AlignTrailing, Qt::RightToLeft, left},
        {Qt::AlignVCenter, Qt::RightToLeft, right | Qt::AlignVCenter},
        {Qt::AlignCenter, Qt::RightToLeft, Qt::AlignCenter},
        {left, Qt::RightToLeft, left},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alignedToInterface(c.given, c.interface), c.expected) << int(c.given) << " " << c.interface;
}

// A box and a text taking the rest of the row, as title bars, check rows and tiles hold them.
TEST(TextDirection, TextsStayBesideTheBoxBeforeThemWhateverTheirDirection)
{
    const QString arabic = QStringLiteral("مهمة اليوم");
    const QString english = QStringLiteral("Today's task");
    for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget row;
        row.setLayoutDirection(interface);
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new QWidget(&row));
        auto* bidi = new BidiText(interface == Qt::LeftToRight ? arabic : english, &row);
        auto* plain = new QLabel(interface == Qt::LeftToRight ? arabic : english, &row);
        plain->setTextFormat(Qt::PlainText);
        keepAlignedToInterface(plain);
        layout->addWidget(bidi, 1);
        layout->addWidget(plain, 1);
        row.resize(1200, 40);
        row.show();
        EXPECT_EQ(test::textsAwayFromTheirStart(row), QStringList()) << interface;
        EXPECT_EQ(bidi->layoutDirection(), directionOf(bidi->text())) << "shaped in its own direction";

        // The interface turning round takes both along.
        const Qt::LayoutDirection turned = interface == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        row.setLayoutDirection(turned);
        bidi->setText(arabic);
        plain->setText(english);
        EXPECT_EQ(test::textsAwayFromTheirStart(row), QStringList()) << turned;
        bidi->setText(english);
        plain->setText(arabic);
        EXPECT_EQ(test::textsAwayFromTheirStart(row), QStringList()) << turned;
    }
}

} // namespace
} // namespace tavrik::ui
