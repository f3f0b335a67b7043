/*
 * Checks how text reaches a file the user picks. saveTextFile asks the picker for a path, writes
 * the text there and returns the path, or nullopt when nothing was saved; a toast reports success
 * or failure. Tests set dialog.answer before calling save() and read dialog.asked and the toast
 * afterwards. writeWhole is also tested directly, with a file that fails during the write.
 */
#include "export_fixture.h"
#include "test_files.h"

#include "../shell/shell_fixture.h"

#include "features/shared/toast.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

// A save file whose writing fails part of the way, as on a full disk.
class FailingSaveFile final : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

protected:
    // Hands at most three bytes to the real file and then reports an error. Of the 29 bytes in the
    // test below, three are passed on before the failure. The message is set after the base call,
    // so that call cannot replace it.
    qint64 writeData(const char* data, qint64 length) override
    {
        QSaveFile::writeData(data, std::min<qint64>(length, 3));
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

class SaveTextFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Looks for the toast on the window, and gives an empty string when there is none, so tests
    // for silence compare with QString().
    QString toastText()
    {
        Toast* toast = Toast::current(&window);
        return toast ? toast->text() : QString();
    }
    std::optional<QString> save(const QString& fileName, const QString& text)
    {
        return test::await(saveTextFile(&window, shell.appServices->localizationProvider.read(), fileName,
                                        text, dialog.picker()));
    }

    test::ShellFixture shell;
    QTemporaryDir dir;
    QWidget window;
    test::SaveDialogStandIn dialog;
};

TEST_F(SaveTextFileTest, AFailingWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(test::writeFile(path("list.txt"), "old content"));
    FailingSaveFile file(path("list.txt"));
    const std::optional<QString> error = writeWhole(file, "new content that does not fit");
    EXPECT_EQ(error, u"No space left on device");
    EXPECT_EQ(test::readFile(path("list.txt")), "old content");
    // QSaveFile writes to a temporary file beside the target and renames it on commit, so a failed
    // write could leave an extra file in this folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.txt"})
        << "no temporary file is left";
}

TEST_F(SaveTextFileTest, SavesUtf8OverAnOldFileAndSaysSo)
{
    window.show();
    // The old content is 27 bytes and the new text 22, as Č takes two in UTF-8. Writing over it
    // without cutting the file would leave five old bytes at the end.
    ASSERT_TRUE(test::writeFile(path("chosen.txt"), "old content that was longer"));
    dialog.answer = path("chosen.txt");
    const std::optional<QString> saved =
        save(QStringLiteral("Errands.txt"), QStringLiteral("# Errands\n\n- [ ] Čaj\n"));
    EXPECT_EQ(saved, path("chosen.txt"));
    EXPECT_EQ(dialog.asked, QStringList{"Save Errands.txt|Errands.txt|txt"});
    EXPECT_EQ(test::readFile(path("chosen.txt")), QStringLiteral("# Errands\n\n- [ ] Čaj\n").toUtf8());
    EXPECT_EQ(toastText(), u"Saved Errands.txt") << "the suggested name, not the chosen path";
}

TEST_F(SaveTextFileTest, CancelledSavesNothingQuietly)
{
    window.show();
    // No answer stands for a cancelled dialog. The result is nullopt, as after a failed write, and
    // only the missing toast tells the two apart.
    dialog.answer = std::nullopt;
    EXPECT_EQ(save(QStringLiteral("note.md"), QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(dialog.asked, QStringList{"Save note.md|note.md|md"});
    EXPECT_EQ(toastText(), QString());
}

TEST_F(SaveTextFileTest, AnUnwritablePathIsReportedAndGivesNone)
{
    window.show();
    // The folder does not exist, so the file cannot be created there.
    dialog.answer = path("missing-folder/list.txt");
    EXPECT_EQ(save(QStringLiteral("list.txt"), QStringLiteral("x")), std::nullopt);
    EXPECT_TRUE(toastText().startsWith(u"Could not save: ")) << toastText().toStdString();
    // Some reason has to follow the prefix; its wording is left open because it may differ between
    // systems.
    EXPECT_GT(toastText().size(), QStringLiteral("Could not save: ").size());
}

TEST_F(SaveTextFileTest, NoMessageOnceTheViewHasGone)
{
    auto* view = new QWidget(&window);
    window.show();
    const SavePathPicker later = [&](QWidget*, const QString&, const QString&, const QString&,
                                     const SavePathHandler& done) {
        // The view goes after the save has begun but before the path arrives, so the code that
        // follows must not touch it. The window lives on, which lets the test check that no toast
        // appeared there.
        delete view;
        done(path("late.txt"));
    };
    const auto saved = test::await(saveTextFile(view, shell.appServices->localizationProvider.read(),
                                                QStringLiteral("late.txt"), "x", later));
    EXPECT_EQ(saved, path("late.txt")) << "the write still runs to its end";
    EXPECT_EQ(test::readFile(path("late.txt")), "x");
    EXPECT_EQ(toastText(), QString());
}

} // namespace
} // namespace tavrik::ui
