#include "../shell/shell_fixture.h"

#include "features/export/text_import.h"
#include "features/shared/toast.h"
#include "features/shell/app_menu.h"
#include "platform/sql/connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace tavrik::ui {
namespace {

// The import of the application menu over real files: the dialog stands in, reading stays real.
class TextImportTest : public ::testing::Test, public test::ShellFixture {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // Every note of the store as "title|body".
    QStringList storedNotes()
    {
        return test::await(providers->databaseProvider.read().run([](sql::Connection& db) {
            QStringList notes;
            for (const sql::Row& row :
                 db.select(QStringLiteral("SELECT title, body FROM notes ORDER BY rowid")))
                notes << row.text(0) + u'|' + row.text(1);
            return notes;
        }));
    }
    // Imports the file at path through the menu; gives the message shown, if any.
    QString importThroughMenu(const QString& path)
    {
        AppMenuButton button(*providers, &window,
                             [path](QWidget*, const TextFilePickHandler& done) { done(readTextFile(path)); });
        button.choose(QStringLiteral("import_md"));
        test::drainEvents();
        Toast* toast = Toast::current(&window);
        return toast ? toast->text() : QString();
    }

    QTemporaryDir files;
    QWidget window;
};

TEST_F(TextImportTest, MarkdownAndTextFilesBecomeNotes)
{
    window.show();
    importThroughMenu(file("Plan.md", "# Plan\n\nstep one\n"));
    importThroughMenu(file("Notes.TXT", "just text"));
    importThroughMenu(file("Ideas.markdown", "\xEF\xBB\xBF# Ideas\nfirst"));
    ASSERT_TRUE(test::waitUntil([&] { return storedNotes().size() == 3; }));
    EXPECT_EQ(storedNotes(), (QStringList{"Plan|step one\n", "Notes|just text", "Ideas|first"}));
}

TEST_F(TextImportTest, UnreadableOrNotUtf8FilesAreRefusedInOneMessage)
{
    window.show();
    EXPECT_EQ(importThroughMenu(file("latin1.txt", "caf\xE9 au lait")),
              u"“latin1.txt” is not a UTF-8 text file. Nothing was imported.");
    const QString missing = importThroughMenu(files.filePath("gone.md"));
    EXPECT_TRUE(missing.startsWith(u"Could not read “gone.md”: ")) << missing.toStdString();
    EXPECT_TRUE(missing.endsWith(u". Nothing was imported.")) << missing.toStdString();
    test::drainEvents();
    EXPECT_TRUE(storedNotes().isEmpty());
}

TEST(ReadTextFileTest, GivesTheNameWithoutFoldersAndTheWholeText)
{
    QTemporaryDir dir;
    QFile out(dir.filePath("a.md"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("# A\r\nČ\n");
    out.close();
    const TextFilePick pick = readTextFile(dir.filePath("a.md"));
    ASSERT_TRUE(pick.file);
    EXPECT_FALSE(pick.error);
    EXPECT_EQ(pick.file->name, u"a.md");
    EXPECT_EQ(pick.file->text, u"# A\r\nČ\n");
}

} // namespace
} // namespace tavrik::ui
