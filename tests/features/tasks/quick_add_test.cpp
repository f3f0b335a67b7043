/*
 * Types into the two rows that add a task, the inline one and the quick one, and checks which
 * titles reach their submit callback and what the field shows afterwards. The callback records the
 * title and returns a future, which is how a row learns that a write failed and that the text has
 * to come back. Rows are placed in a real, shown window, because focus, visibility and key presses
 * depend on it.
 */
#include "features/tasks/inline_add_task.h"
#include "features/tasks/quick_add.h"
#include "l10n/gen/app_localizations.h"

#include "async.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPromise>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrik::ui {
namespace {

using test::drainEvents;

// Gives a future that has already ended with an exception. The exception is set before finish(),
// since a finished promise takes no further outcome.
QFuture<void> failedWrite()
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error("store is closed")));
    promise.finish();
    return promise.future();
}

// The rows become children of the window and go down with it. They are handed the localizations by
// reference, so that member is declared before the window and is destroyed after it.
class AddRowTest : public ::testing::Test {
protected:
    AddRowTest()
    {
        // Another field comes first in the window, so a row that holds the focus did not get it
        // merely by being the one field there.
        layout->addWidget(new QLineEdit(&window));
        window.resize(400, 120);
    }
    // The title is recorded even when the write is set to fail, so submitted lists attempts and
    // not successes.
    QFuture<void> record(const QString& title)
    {
        submitted << title;
        return fail ? failedWrite() : QtFuture::makeReadyFuture();
    }

    std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    QWidget window;
    // Built from the window's address, so it has to stay declared after the window.
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QStringList submitted;
    bool fail = false;
};

TEST_F(AddRowTest, InlineAddSubmitsTrimmedTitlesAndKeepsTheFocus)
{
    auto* row =
        new InlineAddTask(*l10n, QStringLiteral("New task…"), [this](const QString& t) { return record(t); });
    layout->addWidget(row);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(row->field()->hasFocus());
    EXPECT_EQ(row->field()->placeholderText(), "New task…");
    EXPECT_FALSE(row->addButton()->isVisible());

    row->field()->setFocus();
    QTest::keyClick(row->field(), Qt::Key_Return);
    QTest::keyClicks(row->field(), QStringLiteral("   "));
    EXPECT_FALSE(row->addButton()->isVisible());
    QTest::keyClick(row->field(), Qt::Key_Return);
    // Return was pressed on an empty field and on three spaces. Neither counts as a title, and the
    // spaces stay in the field for the user to go on typing.
    EXPECT_TRUE(submitted.isEmpty());
    EXPECT_EQ(row->field()->text(), "   ");

    row->field()->clear();
    QTest::keyClicks(row->field(), QStringLiteral("  Buy milk "));
    EXPECT_TRUE(row->addButton()->isVisible());
    EXPECT_EQ(row->addButton()->toolTip(), "Add");
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"Buy milk"});
    EXPECT_TRUE(row->field()->text().isEmpty());
    // The row keeps the focus after a submit, so the next title can be typed right away, as
    // happens with Post below.
    EXPECT_TRUE(row->field()->hasFocus());
    EXPECT_FALSE(row->addButton()->isVisible());

    QTest::keyClicks(row->field(), QStringLiteral("Post"));
    QTest::mouseClick(row->addButton(), Qt::LeftButton);
    EXPECT_EQ(submitted, (QStringList{"Buy milk", "Post"}));
}

TEST_F(AddRowTest, ArabicTitlesAreEditedRightToLeft)
{
    auto* row = new InlineAddTask(*l10n, QString(), [this](const QString& t) { return record(t); });
    auto* quick = new QuickAdd(QString(), [this](const QString& t) { return record(t); }, {});
    layout->addWidget(row);
    layout->addWidget(quick);
    window.show();
    // The localizations are English, yet the field turns right to left for an Arabic title and
    // back again for a Latin one: the text decides the direction, not the interface language.
    for (QLineEdit* field : {row->field(), quick->field()}) {
        field->setText(QStringLiteral("اشتر الحليب"));
        EXPECT_EQ(field->layoutDirection(), Qt::RightToLeft);
        field->setText(QStringLiteral("milk"));
        EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    }
}

TEST_F(AddRowTest, QuickAddTakesTheFocusAtOnceAndCloses)
{
    int closed = 0;
    auto* quick = new QuickAdd(
        QStringLiteral("Task for Mar 12…"), [this](const QString& t) { return record(t); },
        [&] { ++closed; });
    layout->addWidget(quick);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt reports focus for a widget in the active window, so the window is activated and the
    // pending events run before the focus is checked.
    QApplication::setActiveWindow(&window);
    drainEvents();
    EXPECT_TRUE(quick->field()->hasFocus());

    QTest::keyClicks(quick->field(), QStringLiteral(" "));
    QTest::mouseClick(quick->submitButton(), Qt::LeftButton);
    // A click on the submit button with nothing but a space leaves the field as it was, just like
    // Return in the inline row.
    EXPECT_EQ(quick->field()->text(), " ");
    quick->field()->setText(QStringLiteral(" Dentist  "));
    QTest::keyClick(quick->field(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"Dentist"});
    EXPECT_TRUE(quick->field()->text().isEmpty());
    QTest::mouseClick(quick->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closed, 1);
}

TEST_F(AddRowTest, AFailedWriteGivesTheTitleBack)
{
    fail = true;
    auto* row = new InlineAddTask(*l10n, QString(), [this](const QString& t) { return record(t); });
    layout->addWidget(row);
    window.show();
    row->field()->setText(QStringLiteral("Call Omar"));
    QTest::keyClick(row->field(), Qt::Key_Return);
    // The failure may reach the row through queued events, so these run before the field is read.
    drainEvents();
    EXPECT_EQ(row->field()->text(), "Call Omar");
}

} // namespace
} // namespace tavrik::ui
