#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tavrik::test {

// A PulseAudio daemon of this test process whose default input hears what is played into a null sink
// (through a source remapped from its monitor): a microphone that the test speaks into with espeak-ng.
// Started once per process and ended with it, because the process's audio connection is made once.
class VirtualMicrophone {
public:
    // The process's microphone, started on first use; this process's audio then goes to it.
    static VirtualMicrophone& instance();
    ~VirtualMicrophone();

    // Empty when the microphone works, else why it could not start.
    QString failure() const { return m_failure; }
    // Starts speaking the text into the microphone; waitSpoken() waits for its end. The text may hold
    // SSML marks such as <break time="1s"/>.
    void say(const QString& text);
    // Runs the event loop until the speech has been played; false when it did not end in time.
    bool waitSpoken(int timeoutMs = 20000);

private:
    VirtualMicrophone();
    QProcessEnvironment environment() const;

    QTemporaryDir m_runtime;
    QString m_server;
    QProcess m_daemon;
    std::unique_ptr<QProcess> m_speech;
    QString m_failure;
};

} // namespace tavrik::test
