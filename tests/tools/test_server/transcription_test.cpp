/*
 * Checks transcription from start to end: speech is synthesized, uploaded as media, and the
 * recognizer's text is read from the answer. It also covers a recording that cannot be decoded and
 * the splitting of a spoken sentence into tasks. The speech test needs the espeak-ng program on
 * the machine and fails early when it produces nothing.
 */
#include "server_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tavrik::testserver::test {

namespace {

class TranscriptionTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // An upload is answered once the recognizer has heard it: its model loads within the first request,
        // which a loaded machine can take longer than the usual limit to answer.
        client->set_read_timeout(60, 0);
        ann = server.createSignedInUser("ann@example.com");
    }

    // Posts a form with a plain kind field and a file part. The content type is audio/wav whatever
    // the name says.
    Json upload(const std::string& bytes, const std::string& name)
    {
        return json(client->Post("/api/v1/media/", bearer(ann.tokens.access),
                                 {{"kind", "audio", "", ""}, {"file", bytes, name, "audio/wav"}}));
    }

    // Speech as espeak-ng says it, in a WAV file.
    static std::string spoken(const QString& text)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("speech.wav");
        QProcess speaker;
        speaker.start(QStringLiteral("espeak-ng"), {"-v", "en-us", "-s", "140", "-w", path, text});
        // A program that cannot start, runs past 20 seconds or exits with an error gives an empty
        // string, which the caller must check. The file is read before returning, because the
        // temporary folder goes away with dir.
        if (!speaker.waitForFinished(20000) || speaker.exitCode() != 0)
            return {};
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    SignedInUser ann;
};

TEST_F(TranscriptionTest, AnUnscriptedRecordingIsTranscribedByTheRecognizer)
{
    const std::string speech = spoken(QStringLiteral("one two three four five six seven"));
    ASSERT_FALSE(speech.empty()) << "espeak-ng did not speak";
    const Json media = upload(speech, "voice_1.wav");
    EXPECT_EQ(media["transcription_status"], "done");
    const std::string transcript = media["transcript"];
    // Recognition is not exact, so two of the five middle words are enough.
    int numbers = 0;
    for (const char* number : {"two", "three", "four", "five", "six"})
        numbers += transcript.find(number) != std::string::npos;
    EXPECT_GE(numbers, 2) << transcript;

    // Asked again, it hears the stored recording again.
    const Json again = json(
        post("/media/" + media["id"].get<std::string>() + "/transcribe/", Json::object(), ann.tokens.access));
    EXPECT_EQ(again["transcript"], transcript);
}

TEST_F(TranscriptionTest, ARecordingThatIsNotAudioFailsToTranscribe)
{
    // The length is given because the data begins with a zero byte; built from the literal alone,
    // the string would be empty.
    const Json media = upload(std::string("\0\1audio", 7), "voice_1.m4a");
    EXPECT_EQ(media["transcription_status"], "failed");
    EXPECT_EQ(media["transcript"], "");
}

TEST_F(TranscriptionTest, SpokenTasksAreSplitAtAndAndCommas)
{
    const Json extracted = json(post(
        "/ai/extract/", {{"text", "call the doctor and buy milk, water the plants"}}, ann.tokens.access));
    // Comparing parsed JSON ignores spacing. The separators are dropped and each title starts with
    // a capital.
    EXPECT_EQ(extracted["tasks"], Json::parse(R"([{"title":"Call the doctor"},{"title":"Buy milk"},)"
                                              R"({"title":"Water the plants"}])"));
}

} // namespace

} // namespace tavrik::testserver::test
