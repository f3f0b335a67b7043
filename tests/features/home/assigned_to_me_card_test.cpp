/*
 * Checks the completion box on a card of tasks assigned to the current user, for a project held as
 * a viewer and for one that can be edited. Projects and tasks are stored first and the card is
 * then opened in a shown window, because the test sends real clicks and samples painted pixels.
 * The clicks are followed both to the toast the user sees and to the stored row, so a box that
 * looks right but writes the wrong thing is noticed.
 */
#include "../projects/projects_fixture.h"

#include "core/theme/app_colors.h"
#include "features/home/assigned_to_me_card.h"
#include "features/project_tasks/project_task_editor.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <QCheckBox>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

class AssignedToMeCardTest : public test::ProjectsFixture {
protected:
    static constexpr qint64 me = 7;

    db::ProjectTask assignedIn(const QString& projectId, const QString& title, qint64 position)
    {
        // With me = 7 the fourth argument reads "[3,7]": the user stands second, so a card that
        // looked at the first id alone would miss the task.
        return putTask(projectId, title, position, QStringLiteral("[3,%1]").arg(me), QStringLiteral("[]"));
    }
    void open()
    {
        card = new AssignedToMeCard(appServices(), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        window.resize(520, 300);
        window.show();
    }
    QWidget* rowOf(const db::ProjectTask& task)
    {
        // Rows carry their task's id as object name. The result is null when the task has no row,
        // so the rows must have arrived before a caller dereferences it.
        for (QWidget* row : card->rows())
            if (row->objectName() == task.id)
                return row;
        return nullptr;
    }
    static QColor middleOfBox(QCheckBox* box)
    {
        // Where the indicator lies inside the widget is up to the style, so the style is asked for
        // this very box before a pixel is picked.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        return box->grab().toImage().pixelColor(indicator.center());
    }

    QWidget window;
    AssignedToMeCard* card = nullptr;
};

TEST_F(AssignedToMeCardTest, AViewersBoxLooksDisabledAndAClickSaysWhyWhileAnEditorsCompletesTheTask)
{
    setMyUserId(me);
    putProject(QStringLiteral("mine"), QStringLiteral("Launch"));
    putProject(QStringLiteral("theirs"), QStringLiteral("Shared"), {}, {}, QStringLiteral("viewer"));
    const db::ProjectTask mine = assignedIn(QStringLiteral("mine"), QStringLiteral("Draft plan"), 1);
    const db::ProjectTask theirs = assignedIn(QStringLiteral("theirs"), QStringLiteral("Print flyers"), 2);
    open();
    ASSERT_TRUE(waitUntil([&] { return card->rows().size() == 2; }));
    // The rows are made again whenever a watched value arrives: taken once all have.
    drainEvents();
    auto* viewerBox = rowOf(theirs)->findChild<QCheckBox*>(QStringLiteral("completeAssigned"));
    auto* editorBox = rowOf(mine)->findChild<QCheckBox*>(QStringLiteral("completeAssigned"));
    ASSERT_TRUE(viewerBox && editorBox);
    const AppLocalizations& l10n = appServices().localizationProvider.read().l10n();
    EXPECT_FALSE(viewerBox->isEnabled());
    EXPECT_EQ(viewerBox->toolTip(), l10n.taskViewOnly());
    EXPECT_EQ(middleOfBox(viewerBox), AppColors::current().fill) << "a grey box";
    EXPECT_NE(middleOfBox(editorBox), AppColors::current().fill);

    // A disabled widget does not handle mouse events, so the click goes to the row at the box's
    // place. geometry() is in the parent's coordinates, which are the row's own while the box is
    // its direct child.
    QTest::mouseClick(rowOf(theirs), Qt::LeftButton, {}, viewerBox->geometry().center());
    ASSERT_TRUE(waitUntil([&] { return Toast::current(card) != nullptr; }));
    EXPECT_EQ(Toast::current(card)->text(), l10n.taskViewOnly());
    // An editor opened from a queued call would appear after the events have run, so they run
    // before null is checked.
    drainEvents();
    EXPECT_EQ(openProjectTaskEditor(), nullptr) << "the click on the box opens no editor";
    EXPECT_FALSE(stored<db::ProjectTasksTable>(theirs.id)->doneDate.has_value());

    QTest::mouseClick(editorBox, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return stored<db::ProjectTasksTable>(mine.id)->doneDate.has_value(); }));
    // A completed task leaves the card: one row of two remains.
    ASSERT_TRUE(waitUntil([&] { return card->rows().size() == 1; }));
}

} // namespace
} // namespace tavrik::ui
