/*
 * Checks how a chosen text file becomes a note, both through the application menu and straight
 * through the functions that read the file. The menu tests write a real file into a temporary
 * folder, choose the import entry with the dialog replaced by a direct read, and then look at the
 * toast and at the rows in the database. The reading tests leave the menu out and look at the
 * returned pick, which holds a file or an error. Refusals are told apart by their message in the
 * menu tests and by the error kind elsewhere.
 */
#include "../shell/shell_fixture.h"
#include "test_files.h"

#include "features/app_menu/app_menu.h"
#include "features/export/text_import.h"
#include "features/shared/toast.h"
#include "platform/sql/connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavrik::ui {
namespace {

// The import of the application menu over real files: the dialog stands in, reading stays real.
class TextImportTest : public ::testing::Test, public test::ShellFixture {
protected:
    // Writes the bytes exactly as given, so a test decides on encoding and line ends. The local
    // QFile closes and flushes in its destructor, before the caller can use the returned path.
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
        // Reads the table itself, sorted by rowid so that the order is stable and a test can
        // compare the whole list with the files in the order of their import.
        return test::await(appServices->databaseProvider.read().run([](sql::Connection& db) {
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
        // The third argument takes the place of the dialog: it reads the path and calls done
        // within the same call, with no worker thread between.
        AppMenuButton button(*appServices, &window,
                             [path](QWidget*, const TextFilePickHandler& done) { done(readTextFile(path)); });
        button.choose(QStringLiteral("import_md"));
        // Lets queued work run before the toast is looked up. Saving a note may take longer than
        // this, so a test that expects rows has to wait for them.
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
    // The heading and the blank line after it leave the body: "# Plan\n\nstep one\n" gives the
    // title "Plan" and the body "step one\n", with its last line end kept.
    importThroughMenu(file("Plan.md", "# Plan\n\nstep one\n"));
    // Without a heading the title comes from the file name, less its extension, here in capitals.
    importThroughMenu(file("Notes.TXT", "just text"));
    // The first three bytes are the UTF-8 byte order mark. If it stayed, the line would not begin
    // with #; the title could still be "Ideas" from the file name, so it is the body that shows
    // the difference.
    importThroughMenu(file("Ideas.markdown", "\xEF\xBB\xBF# Ideas\nfirst"));
    ASSERT_TRUE(test::waitUntil([&] { return storedNotes().size() == 3; }));
    EXPECT_EQ(storedNotes(), (QStringList{"Plan|step one\n", "Notes|just text", "Ideas|first"}));
}

TEST_F(TextImportTest, UnreadableOrNotUtf8FilesAreRefusedInOneMessage)
{
    window.show();
    // 0xE9 opens a three-byte sequence in UTF-8 and the space after it cannot continue one, so the
    // text is invalid in its middle, not just at its end.
    EXPECT_EQ(importThroughMenu(file("latin1.txt", "caf\xE9 au lait")),
              u"“latin1.txt” is not a UTF-8 text file. Nothing was imported.");
    // This file is never created. The reason in the middle of the message is left open, and the
    // checks compare the text around it.
    const QString missing = importThroughMenu(files.filePath("gone.md"));
    EXPECT_TRUE(missing.startsWith(u"Could not read “gone.md”: ")) << missing.toStdString();
    EXPECT_TRUE(missing.endsWith(u". Nothing was imported.")) << missing.toStdString();
    // A note saved by mistake could arrive late; draining events gives it the chance to show up
    // before the table is checked.
    test::drainEvents();
    EXPECT_TRUE(storedNotes().isEmpty());
}

TEST_F(TextImportTest, APipeADeviceOrAnOversizedFileIsRefusedInOneMessage)
{
    window.show();
    const QString pipe = files.filePath("pipe.md");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // kind of file must be known before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(importThroughMenu(pipe),
              u"“pipe.md” is not a regular file (a folder, a device or a pipe). Nothing was imported.");
    // The device reports no size yet reading it never ends, so a check of the size alone would not
    // stop it.
    EXPECT_EQ(importThroughMenu("/dev/zero"),
              u"“zero” is not a regular file (a folder, a device or a pipe). Nothing was imported.");
    EXPECT_EQ(
        importThroughMenu(file("big.md", QByteArray(maxImportBytes + 1, 'a'))),
        u"“big.md” is larger than 5 MB, the most a text file to import may hold. Nothing was imported.");
    test::drainEvents();
    EXPECT_TRUE(storedNotes().isEmpty());
}

// The real dialog: the chosen file is read on a worker thread and handed back here; a pipe nobody writes
// to is refused without being opened.
TEST_F(TextImportTest, TheDialogsFileIsReadInTheBackgroundAndHandedBack)
{
    const QString pipe = files.filePath("pipe.md");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString plain = file("plain.md", "# Plain\nbody");
    // The refused pipe goes first, so the second round also shows that a refusal leaves the picker
    // usable.
    for (const QString& path : {pipe, plain}) {
        std::optional<TextFilePick> picked;
        // The handler holds a reference to picked, which lives for one round, so the round waits
        // for the answer before it ends.
        pickTextFile(&window, [&](const TextFilePick& pick) { picked = pick; });
        QFileDialog* dialog = nullptr;
        // The dialog of the round before may still be a child of the window, so the visible one is
        // taken.
        for (QFileDialog* candidate : window.findChildren<QFileDialog*>())
            if (candidate->isVisible())
                dialog = candidate;
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(path);
        // accept is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        ASSERT_TRUE(test::waitUntil([&] { return picked.has_value(); }));
        if (path == pipe) {
            ASSERT_TRUE(picked->error);
            EXPECT_EQ(picked->error->kind, TextFileError::Kind::notRegularFile);
        } else {
            ASSERT_TRUE(picked->file);
            EXPECT_EQ(picked->file->text, u"# Plain\nbody");
        }
        test::drainEvents();
    }
}

TEST(ReadTextFileTest, OnlyRegularFilesUpToTheBoundAreRead)
{
    QTemporaryDir dir;
    // Returns the path, so a case can create its file right inside the list below.
    const auto write = [&dir](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    const QString pipe = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // An empty refused means that the file must be read; otherwise it holds the kind of error
    // expected.
    struct Case {
        QString path;
        std::optional<TextFileError::Kind> refused;
    };
    // The last two cases lie on either side of the bound: maxImportBytes + 1 is refused,
    // maxImportBytes is still read.
    const std::vector<Case> cases{
        {pipe, TextFileError::Kind::notRegularFile},
        {"/dev/zero", TextFileError::Kind::notRegularFile},
        {dir.path(), TextFileError::Kind::notRegularFile},
        {write("over.txt", QByteArray(maxImportBytes + 1, 'a')), TextFileError::Kind::tooLarge},
        {write("bound.txt", QByteArray(maxImportBytes, 'a')), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TextFilePick pick = test::await(readTextFileInBackground(c.path));
        if (c.refused) {
            ASSERT_TRUE(pick.error);
            EXPECT_EQ(pick.error->kind, *c.refused);
            EXPECT_FALSE(pick.file);
        } else {
            ASSERT_TRUE(pick.file);
            // The text is ASCII, one byte to a character, so the count of characters can be
            // compared with the count of bytes.
            EXPECT_EQ(pick.file->text.size(), maxImportBytes);
        }
    }
}

TEST(ReadTextFileTest, TextThatIsNotWholeUtf8IsRefusedEvenWhenOnlyItsLastCharacterIsCut)
{
    QTemporaryDir dir;
    // These characters take three and four bytes, so left(1), left(2) and left(3) end the text
    // inside one.
    const QByteArray euro = "\xE2\x82\xAC";
    const QByteArray emoji = "\xF0\x9F\x99\x82";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    // A decoder that works in steps may keep an unfinished sequence for its next call without
    // reporting an error, so the cut cases need a check after the last byte.
    const std::vector<Case> cases{
        {"whole", "note " + euro + emoji, false},
        {"a stray byte inside", "no\xFFte", true},
        {"cut after one of three bytes", "note " + euro.left(1), true},
        {"cut after two of three bytes", "note " + euro.left(2), true},
        {"cut after three of four bytes", "note " + emoji.left(3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("cut.md"));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        const TextFilePick pick = readTextFile(path);
        if (c.refused) {
            ASSERT_TRUE(pick.error);
            EXPECT_EQ(pick.error->kind, TextFileError::Kind::notUtf8);
            EXPECT_FALSE(pick.file);
        } else {
            ASSERT_TRUE(pick.file);
            EXPECT_EQ(pick.file->text, QString::fromUtf8(c.bytes));
        }
    }
}

TEST(ReadTextFileTest, GivesTheNameWithoutFoldersAndTheWholeText)
{
    QTemporaryDir dir;
    QFile out(dir.filePath("a.md"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The line end \r\n must come back untranslated. Č takes two bytes in the file and comes back
    // as one character.
    out.write("# A\r\nČ\n");
    // Closed by hand because out stays in scope while the file is read, and buffered bytes would
    // be missing.
    out.close();
    const TextFilePick pick = readTextFile(dir.filePath("a.md"));
    ASSERT_TRUE(pick.file);
    EXPECT_FALSE(pick.error);
    EXPECT_EQ(pick.file->name, u"a.md");
    EXPECT_EQ(pick.file->text, u"# A\r\nČ\n");
}

} // namespace
} // namespace tavrik::ui
