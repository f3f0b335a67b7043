/*
 * Checks the desktop entry that starts the program at login: where it is written, what it
 * contains, when it counts as enabled and which input is refused. The tests write to a temporary
 * folder and read the file back from disk. For Exec quoting, a small parser plays the launcher, so
 * the tests compare the arguments a launcher would get and not just the text of the line.
 */
#include "platform/autostart/xdg_autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tavrik::autostart {
namespace {

// Reads an Exec value back the way a desktop-entry launcher does: string escapes first, then quoting.
QStringList launchedArguments(const QString& exec)
{
    // The first pass undoes string escapes, the second splits into arguments. A raw \\" becomes \"
    // here, and inside quotes the second pass turns that into a plain quote mark.
    QString unescaped;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size()) {
            const QChar next = exec[++i];
            unescaped += next == u'n'   ? QChar(u'\n')
                         : next == u't' ? QChar(u'\t')
                         : next == u's' ? QChar(u' ')
                                        : next;
        } else {
            unescaped += exec[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Kept apart from current being empty, so that "" still yields an empty argument while a run
    // of spaces yields none.
    bool started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        // Tested before the quoted branch, so a doubled percent sign becomes a single one inside
        // and outside quotes: 100%% reads as 100%.
        if (c == u'%' && i + 1 < unescaped.size() && unescaped[i + 1] == u'%') {
            current += c;
            ++i;
            started = true;
        } else if (quoted) {
            if (c == u'\\' && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = started = true;
        } else if (c == u' ') {
            if (started)
                arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no space after it to push it into the list.
    if (started)
        arguments << current;
    return arguments;
}

QString readEntry(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

class XdgAutostartTest : public ::testing::Test {
protected:
    QTemporaryDir configHome;
    // The fixture does not create this folder, so enabling must cope with it being absent.
    QString autostartDir() const { return configHome.filePath(QStringLiteral("autostart")); }
};

TEST_F(XdgAutostartTest, EnableWritesOurEntryAndDisableRemovesIt)
{
    XdgAutostart autostart(autostartDir());
    autostart.setup(QStringLiteral("Tavrik"), QStringLiteral("/opt/tavrik/tavrik"),
                    {QStringLiteral("--autostart")});
    EXPECT_FALSE(autostart.isEnabled());

    autostart.enable();
    EXPECT_EQ(autostart.entryPath(), autostartDir() + QStringLiteral("/tavrik.desktop"));
    const QString entry = readEntry(autostart.entryPath());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // The newlines on both sides make this match the whole line: the path is quoted and the plain
    // argument is not.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/tavrik/tavrik\" --autostart\n")));
    EXPECT_TRUE(autostart.isEnabled());

    autostart.disable();
    EXPECT_FALSE(QFile::exists(autostart.entryPath()));
    EXPECT_FALSE(autostart.isEnabled());
    // Disabling again with the entry already gone must not be an error.
    EXPECT_NO_THROW(autostart.disable());
}

TEST_F(XdgAutostartTest, TheDefaultFolderFollowsXdgConfigHome)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // The variable stays set from construction until entryPath() is read, so the check holds
    // whichever step looks it up.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    XdgAutostart autostart;
    autostart.setup(QStringLiteral("Tavrik"), QStringLiteral("/opt/tavrik/tavrik"), {});
    EXPECT_EQ(autostart.entryPath(), configHome.filePath(QStringLiteral("autostart/tavrik.desktop")));
    qputenv("XDG_CONFIG_HOME", previous);
}

TEST_F(XdgAutostartTest, AnyExecutablePathComesBackAsOneArgument)
{
    // The paths hold spaces, quote marks, shell characters, backslashes, a percent sign and a
    // newline. Put in quotes without escaping, the third would split into /tmp/x, --evil and
    // y/tavrik.
    const QStringList paths{
        QStringLiteral("/home/ana/My Apps/tavrik"),
        QStringLiteral("/home/ana/\"quoted\" 'single'/tavrik"),
        QStringLiteral("/tmp/x\" --evil \"y/tavrik"),
        QStringLiteral("/tmp/$HOME `id` \\back\\slash/100%/tavrik"),
        QStringLiteral("/tmp/semi;colon&amp|pipe/new\nline/tavrik"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString exec = XdgAutostart::execLine(path, {QStringLiteral("--autostart")});
        // A raw newline would end the Exec line and let the rest of the path be read as another
        // line of the entry.
        EXPECT_FALSE(exec.contains(u'\n'));
        EXPECT_EQ(launchedArguments(exec), (QStringList{path, QStringLiteral("--autostart")}));
    }
}

TEST_F(XdgAutostartTest, EnabledOnlyForOurVisibleEntry)
{
    XdgAutostart autostart(autostartDir());
    // The space and quote marks in this path mean that isEnabled() has to recognise its own entry
    // even when Exec is escaped.
    autostart.setup(QStringLiteral("Tavrik"), QStringLiteral("/home/ana/My \"Apps\"/tavrik"),
                    {QStringLiteral("--autostart")});
    autostart.enable();
    ASSERT_TRUE(autostart.isEnabled());

    // Edits the entry on disk behind the object's back, so a later isEnabled() must judge the file
    // and not a remembered state. The text is flushed when the local QFile is destroyed.
    const auto rewrite = [&](const QString& from, const QString& to) {
        QString entry = readEntry(autostart.entryPath());
        entry.replace(from, to);
        QFile file(autostart.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(entry.toUtf8());
    };
    // Hidden=true is how a desktop entry is marked as deleted while its file stays, so the file's
    // existence alone does not mean enabled.
    rewrite(QStringLiteral("Type=Application\n"), QStringLiteral("Type=Application\nHidden=true\n"));
    EXPECT_FALSE(autostart.isEnabled()) << "hidden by the user";

    autostart.enable();
    // Same folder and name, hence the same entry file, but another executable path; the Exec line
    // must decide.
    XdgAutostart moved(autostartDir());
    moved.setup(QStringLiteral("Tavrik"), QStringLiteral("/usr/bin/tavrik"), {QStringLiteral("--autostart")});
    EXPECT_FALSE(moved.isEnabled()) << "an entry for another installation";
}

TEST_F(XdgAutostartTest, RejectsNamesAndPathsThatCannotMakeASafeEntry)
{
    XdgAutostart autostart(autostartDir());
    EXPECT_THROW(autostart.setup(QStringLiteral("../evil"), QStringLiteral("/opt/tavrik"), {}),
                 std::invalid_argument);
    EXPECT_THROW(autostart.setup(QStringLiteral("Tavrik"), QStringLiteral("tavrik"), {}),
                 std::invalid_argument);
    // Both setups above threw, so the object must still count as not set up. std::invalid_argument
    // derives from std::logic_error, so this check would accept it too.
    EXPECT_THROW(autostart.enable(), std::logic_error) << "not set up";
}

TEST_F(XdgAutostartTest, AnUnwritableFolderThrows)
{
    // A plain file where the folder belongs blocks creating it even for root, whom permission bits
    // would not stop.
    QFile blocker(autostartDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(autostartDir());
    autostart.setup(QStringLiteral("Tavrik"), QStringLiteral("/opt/tavrik/tavrik"), {});
    EXPECT_THROW(autostart.enable(), std::runtime_error);
    EXPECT_FALSE(autostart.isEnabled());
}

} // namespace
} // namespace tavrik::autostart
