/*
 * Checks global hotkeys on X11, first where registering must fail and then against a real but
 * private Xvfb server. The fixture starts the server, points the environment at it and sends key
 * presses through xdotool, while the hotkeys under test connect using that same environment. The
 * environment therefore has to be in place before a hotkeys object is used, and is put back after
 * the test.
 */
#include "platform/hotkey/x11_global_hotkeys.h"

#include "async.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace tavrik::hotkey {
namespace {

// Sets an environment variable for the life of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        // A null value removes the variable, while an empty but non-null one would set it to an
        // empty string. The tests pass {} or QByteArray() to unset.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // m_had tells a variable that was missing from one that was set but empty, since qgetenv
        // gives an empty result for both.
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope; string literals do.
    const char* m_name;
    bool m_had;
    QByteArray m_previous;
};

TEST(X11GlobalHotkeys, NoneOnWaylandOrWithoutADisplay)
{
    {
        ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
        X11GlobalHotkeys hotkeys;
        EXPECT_THROW(hotkeys.unregisterAll(), std::runtime_error);
    }
    // With Wayland unset and the session given as x11, the missing DISPLAY is the remaining reason
    // for registering to fail.
    ScopedEnv noWayland("WAYLAND_DISPLAY", {});
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    ScopedEnv noDisplay("DISPLAY", {});
    X11GlobalHotkeys hotkeys;
    EXPECT_THROW(hotkeys.registerHotkey(QStringLiteral("id"),
                                        {.key = QChar(u'N'), .control = true, .alt = true}, [] {}),
                 std::runtime_error);
}

// A private X server on a display number of its own, with xdotool to press keys on it.
class X11GlobalHotkeysOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || m_xdotool.isEmpty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // The server picks a free display itself and prints its number, so parallel runs never collide.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        ASSERT_TRUE(m_server.waitForStarted());
        ASSERT_TRUE(test::waitUntil(
            [&] {
                m_server.waitForReadyRead(10);
                return m_server.canReadLine();
            },
            10000));
        // The server prints a bare number and a newline, so "99\n" becomes ":99", the form DISPLAY
        // takes.
        m_display = ':' + m_server.readLine().trimmed();
        m_env.emplace_back(std::make_unique<ScopedEnv>("DISPLAY", m_display));
        m_env.emplace_back(std::make_unique<ScopedEnv>("WAYLAND_DISPLAY", QByteArray()));
        m_env.emplace_back(std::make_unique<ScopedEnv>("XDG_SESSION_TYPE", "x11"));
    }
    void TearDown() override
    {
        m_env.clear();
        // GoogleTest calls TearDown even when SetUp skipped the test, in which case the server was
        // never started.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished();
        }
    }

    void press(const QString& keys)
    {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(m_display));
        xdotool.setProcessEnvironment(env);
        xdotool.start(m_xdotool, {QStringLiteral("key"), keys});
        // Waiting for xdotool means the keys were sent, not that the callback has run; callers
        // still have to process events before they count.
        ASSERT_TRUE(xdotool.waitForFinished());
    }

    QProcess m_server;
    QString m_xdotool;
    QByteArray m_display;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

TEST_F(X11GlobalHotkeysOnXvfb, CtrlAltNFiresWithAndWithoutNumLockUntilUnregistered)
{
    X11GlobalHotkeys hotkeys;
    hotkeys.unregisterAll();
    int pressed = 0;
    hotkeys.registerHotkey(QStringLiteral("quick-add"), {.key = QChar(u'N'), .control = true, .alt = true},
                           [&] { ++pressed; });

    press(QStringLiteral("ctrl+alt+n"));
    ASSERT_TRUE(test::waitUntil([&] { return pressed == 1; }));
    press(QStringLiteral("ctrl+n"));
    // X key grabs match the modifier state exactly, and Num Lock adds a modifier of its own, so a
    // grab for Ctrl+Alt+N alone would miss the next press.
    press(QStringLiteral("Num_Lock"));
    press(QStringLiteral("ctrl+alt+n"));
    ASSERT_TRUE(test::waitUntil([&] { return pressed == 2; })) << "Num Lock on";
    press(QStringLiteral("Num_Lock"));

    hotkeys.unregisterAll();
    press(QStringLiteral("ctrl+alt+n"));
    // There is no event to wait for when nothing should happen, so pending ones are processed
    // before counting. The total of 2 also shows that ctrl+n without Alt never fired.
    test::drainEvents();
    EXPECT_EQ(pressed, 2);
}

TEST_F(X11GlobalHotkeysOnXvfb, AKeyTakenByAnotherClientFails)
{
    X11GlobalHotkeys first;
    first.registerHotkey(QStringLiteral("a"), {.key = QChar(u'N'), .control = true, .alt = true}, [] {});
    // The first object must still be alive here, as its grab is what makes the X server refuse the
    // second. The ids differ, so the clash comes from the key.
    X11GlobalHotkeys second;
    EXPECT_THROW(
        second.registerHotkey(QStringLiteral("b"), {.key = QChar(u'N'), .control = true, .alt = true}, [] {}),
        std::runtime_error);
}

} // namespace
} // namespace tavrik::hotkey
