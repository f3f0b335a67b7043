#include "core/direction/interface_alignment.h"
#include "core/direction/text_direction.h"
#include "features/shared/row_text.h"
#include "text_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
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

// How far the ink of a short text, alone in a wide image, stands from the side where the text's own
// direction begins. The background is read at the middle of the top row, where no short text reaches.
int gapFromOwnStart(const QImage& shot, const QString& text)
{
    const auto [first, end] = test::inkColumns(shot, shot.rect(), shot.pixelColor(shot.width() / 2, 0));
    EXPECT_LT(first, end) << text.toStdString();
    return directionOf(text) == Qt::RightToLeft ? shot.width() - end : first;
}

// A box and a text taking the rest of the row, as title bars, check rows and tiles hold them. A typed
// text starts where its own direction begins, an English title at the left of the Arabic interface;
// the interface's own caption stays beside the box.
TEST(TextDirection, ATypedTextStartsAtTheSideItsOwnDirectionBeginsInEitherInterface)
{
    const QString arabic = QStringLiteral("مهمة اليوم");
    const QString english = QStringLiteral("Today's task");
    for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget row;
        row.setLayoutDirection(interface);
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(new QWidget(&row));
        const QString foreign = interface == Qt::LeftToRight ? arabic : english;
        auto* title = new BidiText(foreign, &row);
        auto* caption = new QLabel(foreign, &row);
        caption->setTextFormat(Qt::PlainText);
        keepAlignedToInterface(caption);
        layout->addWidget(title, 1);
        layout->addWidget(caption, 1);
        row.resize(1200, 40);
        row.show();
        EXPECT_LE(gapFromOwnStart(title->grab().toImage(), title->text()), 4) << interface;
        EXPECT_GT(gapFromOwnStart(caption->grab().toImage(), caption->text()), 200) << interface;
        EXPECT_EQ(test::textsAwayFromTheirStart(row), QStringList()) << interface;

        // The interface turning round moves the caption only; each new text takes its own side.
        const Qt::LayoutDirection turned = interface == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight;
        row.setLayoutDirection(turned);
        EXPECT_EQ(title->layoutDirection(), directionOf(foreign)) << "shaped in its own direction";
        for (const QString& text : {arabic, english}) {
            title->setText(text);
            caption->setText(text);
            EXPECT_LE(gapFromOwnStart(title->grab().toImage(), text), 4) << turned;
            EXPECT_EQ(test::textsAwayFromTheirStart(row), QStringList()) << turned;
        }
    }
}

// The rows that paint their texts place a typed text the same way, whatever the painter's direction.
TEST(TextDirection, APaintedTextStartsAtTheSideItsOwnDirectionBegins)
{
    for (const Qt::LayoutDirection interface : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString& text : {QStringLiteral("مهمة اليوم"), QStringLiteral("Today's task")}) {
            QImage shot(600, 30, QImage::Format_ARGB32);
            shot.fill(Qt::white);
            QPainter painter(&shot);
            painter.setLayoutDirection(interface);
            drawBidiText(painter, QRect(0, 5, 300, 20), text, QFont(), Qt::black);
            painter.drawText(QRectF(300, 5, 300, 20), text, ownDirectionTextOption(text));
            painter.end();
            EXPECT_LE(gapFromOwnStart(shot.copy(0, 0, 300, 30), text), 4) << interface << text.toStdString();
            EXPECT_LE(gapFromOwnStart(shot.copy(300, 0, 300, 30), text), 4)
                << interface << text.toStdString();
        }
    }
}

} // namespace
} // namespace tavrik::ui
