/*
 * Opens the edit dialog on a stored task inside one shared window and looks at what its attachment
 * and media slots hold. The fixture shows the window first, since a child widget counts as visible
 * only under a visible parent. The helper waits until the save button is enabled before it hands
 * out the editor.
 */
#include "../task_editor/editor_fixture.h"

#include "features/attachments/attachments_bar.h"
#include "features/attachments/media_video.h"
#include "features/task_editor/edit_task_dialog.h"
#include "features/task_editor/task_editor.h"

#include <QPushButton>

namespace tavrik::ui {
namespace {

using test::waitUntil;

class TaskEditorAttachmentsTest : public test::EditorFixture {
protected:
    TaskEditorAttachmentsTest() { window.show(); }

    TaskEditor* open(const QString& taskId)
    {
        showEditTaskDialog(&window, appServices(), taskId, {});
        auto* dialog = window.findChild<EditTaskDialog*>();
        // A failed EXPECT does not stop the test, so a missing dialog comes back as null for the
        // caller's ASSERT to catch.
        EXPECT_TRUE(dialog && waitUntil([&] { return dialog->editor()->saveButton()->isEnabled(); }));
        return dialog ? dialog->editor() : nullptr;
    }

    QWidget window;
};

TEST_F(TaskEditorAttachmentsTest, TheEditorShowsTheTasksAttachmentsAndItsVideo)
{
    const db::Task video = addTask(QStringLiteral("Clip"), [](db::Task& task) {
        task.type = QStringLiteral("video");
        task.mediaId = QStringLiteral("m-1");
    });
    TaskEditor* editor = open(video.id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->attachmentsSlot()->findChild<AttachmentsBar*>());
    EXPECT_TRUE(editor->attachmentsSlot()->isVisible());
    EXPECT_TRUE(editor->mediaSlot()->findChild<MediaVideo*>());

    const db::Task plain = addTask(QStringLiteral("Plain"));
    // findChild returns the first match, so the clip's dialog has to go before the plain task is
    // opened.
    delete window.findChild<EditTaskDialog*>();
    editor = open(plain.id);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->attachmentsSlot()->findChild<AttachmentsBar*>());
    EXPECT_FALSE(editor->mediaSlot()->findChild<MediaVideo*>());
}

} // namespace
} // namespace tavrik::ui
