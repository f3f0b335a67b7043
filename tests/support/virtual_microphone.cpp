/*
 * Runs a private PulseAudio daemon whose silent output is remapped into an input device, so that
 * speech from espeak-ng can be recorded as if from a microphone. The first instance() call starts
 * the daemon and, once its socket exists, points this process at it; a failed start leaves its
 * reason in m_failure instead. After that, say() begins a phrase and waitSpoken() waits for its
 * end.
 */
#include "virtual_microphone.h"

#include "async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/prctl.h>

namespace tavrik::test {

VirtualMicrophone& VirtualMicrophone::instance()
{
    static VirtualMicrophone microphone;
    return microphone;
}

VirtualMicrophone::VirtualMicrophone()
{
    const QDir runtime(m_runtime.path());
    const QString socket = runtime.filePath("native");
    m_server = "unix:" + socket;
    QFile config(runtime.filePath("daemon.pa"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_failure = "cannot write " + config.fileName();
        return;
    }
    // Qt lists no monitor as an input device, so the monitor is remapped into a source of its own. Its
    // rate differs from the recordings' on purpose.
    config.write("load-module module-null-sink sink_name=speaker rate=48000 channels=1\n"
                 "load-module module-remap-source master=speaker.monitor source_name=microphone channels=1 "
                 "rate=48000\n"
                 "set-default-sink speaker\n"
                 "set-default-source microphone\n"
                 "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 QFile::encodeName(socket) + "\n");
    // Closing flushes the script, which the daemon reads by name.
    config.close();

    m_daemon.setProcessEnvironment(environment());
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The daemon goes with this process even when a test crashes.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -n the default script is skipped, so only the modules above load.
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {"--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
                    "--log-level=error", "-n", "-F", config.fileName()});
    if (!m_daemon.waitForStarted(5000)) {
        m_failure = "pulseaudio does not start: " + m_daemon.errorString();
        return;
    }
    // Watching the state as well ends the wait early when the daemon exits, instead of using up
    // the ten seconds.
    if (!waitUntil([&] { return QFileInfo::exists(socket) || m_daemon.state() != QProcess::Running; },
                   10000) ||
        m_daemon.state() != QProcess::Running) {
        m_failure = QStringLiteral("pulseaudio did not open its socket");
        return;
    }
    // Everything in this process that plays or records uses the daemon from now on.
    qputenv("PULSE_SERVER", m_server.toUtf8());
}

VirtualMicrophone::~VirtualMicrophone()
{
    if (m_speech)
        m_speech->kill();
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
}

QProcessEnvironment VirtualMicrophone::environment() const
{
    // The temporary folder stands in for the home and runtime folders, keeping the user's own
    // PulseAudio settings and cookie out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.insert("HOME", m_runtime.path());
    environment.insert("PULSE_SERVER", m_server);
    environment.insert("PULSE_COOKIE", QDir(m_runtime.path()).filePath("cookie"));
    return environment;
}

void VirtualMicrophone::say(const QString& text)
{
    // Replacing the process object kills a phrase still being spoken, so wait for one before
    // starting the next.
    m_speech = std::make_unique<QProcess>();
    m_speech->setProcessEnvironment(environment());
    m_speech->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With -m the text is read as SSML, so tags in it act as markup.
    m_speech->start(QStringLiteral("espeak-ng"), {"-m", "-v", "en-us", "-s", "140", text});
}

bool VirtualMicrophone::waitSpoken(int timeoutMs)
{
    if (!m_speech)
        return false;
    // A time-out gives false but leaves the phrase playing.
    const bool ended = waitUntil([&] { return m_speech->state() == QProcess::NotRunning; }, timeoutMs);
    return ended && m_speech->exitStatus() == QProcess::NormalExit && m_speech->exitCode() == 0;
}

} // namespace tavrik::test
