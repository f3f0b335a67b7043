#include "async.h"
#include "fake_timers.h"
#include "shown_text.h"

#include "core/theme/app_colors.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/button_text.h"
#include "features/shared/color_picker.h"
#include "features/shared/empty_state.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/prompt_text.h"
#include "features/shared/section_bar.h"
#include "features/shared/switch_toggle.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;

class SharedViewsTest : public ::testing::Test {
protected:
    SharedViewsTest()
    {
        window.resize(800, 600);
        window.show();
    }

    template <class Dialog>
    Dialog* openDialog()
    {
        test::drainEvents();
        return window.findChild<Dialog*>();
    }

    std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("en"));
    QWidget window;
};

TEST_F(SharedViewsTest, PromptGivesTheTrimmedTextOnConfirmOrEnterAndNothingWhenClosed)
{
    auto answer = promptText(&window, *l10n, QStringLiteral("List name…"), QStringLiteral("Rename"),
                             std::nullopt, QStringLiteral("Groceries"));
    auto* dialog = openDialog<PromptTextDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), u"Groceries");
    EXPECT_EQ(dialog->confirmButton()->text(), u"Create");
    EXPECT_EQ(dialog->closeButton()->toolTip(), u"Close");
    dialog->field()->clear();
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::optional<QString>(QString()));

    answer = promptText(&window, *l10n, QString(), QString(), QStringLiteral("Save"));
    dialog = openDialog<PromptTextDialog>();
    EXPECT_EQ(dialog->confirmButton()->text(), u"Save");
    QTest::keyClicks(dialog->field(), QStringLiteral("  Weekly plan  "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_EQ(await(answer), std::optional<QString>(QStringLiteral("Weekly plan")));

    answer = promptText(&window, *l10n, QString(), QString());
    dialog = openDialog<PromptTextDialog>();
    QTest::keyClicks(dialog->field(), QStringLiteral("typed"));
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    EXPECT_EQ(await(answer), std::nullopt);

    answer = promptText(&window, *l10n, QString(), QString());
    QTest::mouseClick(openDialog<PromptTextDialog>()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(SharedViewsTest, ColourSheetMarksTheCurrentColourWhateverItsCaseAndGivesThePalettesText)
{
    auto chosen = pickColor(&window, *l10n, QStringLiteral("#E0447C"));
    BottomSheet* sheet = BottomSheet::openOver(&window);
    ASSERT_NE(sheet, nullptr);
    const auto swatches = sheet->findChildren<ColorSwatchButton*>();
    ASSERT_EQ(swatches.size(), 10);
    QStringList marked;
    for (ColorSwatchButton* swatch : swatches) {
        if (swatch->isSelected())
            marked << swatch->hex();
    }
    EXPECT_EQ(marked, QStringList{QStringLiteral("#e0447c")});
    EXPECT_EQ(swatches[0]->accessibleName(), u"Colour #3563e9");
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_EQ(await(chosen), std::optional<QString>(QStringLiteral("#3563e9")));
    EXPECT_EQ(BottomSheet::openOver(&window), nullptr);

    chosen = pickColor(&window, *l10n, QStringLiteral("#3563e9"));
    QTest::keyClick(BottomSheet::openOver(&window), Qt::Key_Escape);
    EXPECT_EQ(await(chosen), std::nullopt);

    chosen = pickColor(&window, *l10n, QString());
    sheet = BottomSheet::openOver(&window);
    // A click on the dimmed window above the panel.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(await(chosen), std::nullopt);
}

TEST(UserTextTest, ButtonsMenusAndToolTipsShowUserTextAsItIs)
{
    QPushButton button;
    button.setText(buttonText(test::hostileName));
    EXPECT_EQ(test::shownButtonText(button.text()), test::hostileName);
    EXPECT_TRUE(button.shortcut().isEmpty()) << "Alt with a key of the name clicks nothing";
    QMenu menu;
    QAction* item = menu.addAction(buttonText(QStringLiteral("Tea\t& cake")));
    EXPECT_EQ(item->text(), u"Tea && cake") << "a tab would start the item's shortcut text";

    for (const QString& text : {test::hostileName, QStringLiteral("A & B"), QStringLiteral("1 &lt; 2"),
                                QStringLiteral("plain"), QStringLiteral("<i>first</i>\nsecond"), QString()}) {
        EXPECT_EQ(test::shownToolTip(plainToolTip(text)), text) << text.toStdString();
    }
}

TEST(EmptyStateTest, IllustrationTakesPartOfTheHeightAndDisappearsInLowPanes)
{
    const std::pair<int, int> sizes[] = {{120, 54}, {133, 59}, {136, 61}, {400, 180}, {600, 220}, {0, 0}};
    for (const auto& [height, size] : sizes)
        EXPECT_EQ(EmptyState::illustrationSize(height), size) << height;

    EmptyState low(QStringLiteral("Nothing here"), QStringLiteral(":/missing.svg"));
    low.resize(300, 120);
    EXPECT_FALSE(low.showsIllustration());
    EXPECT_EQ(low.messageLabel()->textFormat(), Qt::PlainText);
    EmptyState tall(QStringLiteral("Nothing here"), QStringLiteral(":/missing.svg"));
    tall.resize(300, 600);
    EXPECT_TRUE(tall.showsIllustration());
}

TEST(BarButtonTest, WithoutAnActionItLooksDisabledAndIgnoresTapsButKeepsItsTooltip)
{
    int taps = 0;
    BarButton idle(Icon::plus, QStringLiteral("Add"));
    BarButton live(Icon::plus, QStringLiteral("Add"), [&] { ++taps; });
    BarButton active(
        Icon::plus, QStringLiteral("Add"), [&] { ++taps; }, true);
    EXPECT_EQ(idle.iconColor(), AppColors::neutral400());
    EXPECT_EQ(live.iconColor(), AppColors::neutral700());
    EXPECT_EQ(active.iconColor(), AppColors::accent700());
    EXPECT_EQ(idle.toolTip(), u"Add");
    QTest::mouseClick(&idle, Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(SearchFieldTest, ReportsTheWholeTextAfterEveryChange)
{
    QStringList seen;
    SearchField field([&](const QString& text) { seen << text; }, QStringLiteral("Search…"));
    QTest::keyClicks(&field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a")}));
    EXPECT_EQ(field.placeholderText(), u"Search…");
}

TEST_F(SharedViewsTest, OneToastAtATimeClosedByItsTimerOrItsAction)
{
    test::FakeTimerFactory timers;
    int undone = 0;
    Toast::show(&window, QStringLiteral("First"), {}, std::chrono::seconds(3), &timers);
    Toast* second =
        Toast::show(&window, QStringLiteral("<b>Second</b>"), {QStringLiteral("Undo"), [&] { ++undone; }},
                    std::chrono::seconds(3), &timers);
    EXPECT_EQ(Toast::current(&window), second);
    EXPECT_EQ(second->text(), u"<b>Second</b>");
    EXPECT_FALSE(second->actionButton()->isHidden());
    QTest::mouseClick(second->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(Toast::current(&window), nullptr);

    Toast::show(&window, QStringLiteral("Third"), {}, std::chrono::seconds(3), &timers);
    timers.advance(std::chrono::milliseconds(2999));
    EXPECT_NE(Toast::current(&window), nullptr);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(Toast::current(&window), nullptr);
    // The closed toasts go before the virtual timers they hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SwitchToggleTest, ClickAndSpaceToggle)
{
    SwitchToggle toggle;
    toggle.show();
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 2);
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.isChecked());
}

} // namespace
} // namespace tavrik::ui
