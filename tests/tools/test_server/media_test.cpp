/*
 * Uploads files as multipart forms and checks how they are stored, served again and transcribed.
 * The text of a transcription is set on the server beforehand, so a test queues a result before
 * the request that will use it, and reads it from the answer or from a later pull.
 */
#include "server_fixture.h"

namespace tavrik::testserver::test {

namespace {

class MediaTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ann = server.createSignedInUser("ann@example.com");
    }

    // Sends a form, which the fixture's post() can't, as it sends JSON.
    httplib::Result upload(const httplib::MultipartFormDataItems& items)
    {
        return client->Post("/api/v1/media/", bearer(ann.tokens.access), items);
    }

    SignedInUser ann;
};

TEST_F(MediaTest, AnUploadIsStoredTranscribedAndDownloadable)
{
    server.queueTranscription("done", "Pick up the keys");
    // An item is name, content, file name and content type; plain fields leave the last two empty.
    const Json media = json(upload({{"id", "3f2b8c1e-0000-4000-8000-000000000001", "", ""},
                                    {"kind", "audio", "", ""},
                                    {"duration_ms", "2500", "", ""},
                                    {"file", std::string("\0\1audio", 7), "voice_1.m4a", "audio/mp4"}}));
    // The id chosen by the client is kept, and the duration sent as text comes back as a number.
    EXPECT_EQ(media["id"], "3f2b8c1e-0000-4000-8000-000000000001");
    EXPECT_EQ(media["duration_ms"], 2500);
    EXPECT_EQ(media["transcript"], "Pick up the keys");
    EXPECT_EQ(media["name"], "voice_1.m4a");

    const std::string url = media["url"];
    ASSERT_TRUE(url.starts_with(server.origin()) && url.ends_with(".m4a")) << url;
    // Fetched without a token, by the URL alone.
    const auto download = client->Get(url.substr(server.origin().size()).c_str());
    // The length 7 is given because the data begins with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(download->body, std::string("\0\1audio", 7));

    // Transcribing again takes the next queued result, here a failure.
    server.queueTranscription("failed", "");
    const Json retried = json(
        post("/media/" + media["id"].get<std::string>() + "/transcribe/", Json::object(), ann.tokens.access));
    EXPECT_EQ(retried["transcription_status"], "failed");

    // A change made on the server's side reaches clients through the next pull, in the same single
    // row.
    server.setTranscription(media["id"], "done", "Pick up the car keys");
    const Json pulled = json(get("/sync/?since=0", ann.tokens.access));
    ASSERT_EQ(pulled["media"].size(), 1u);
    EXPECT_EQ(pulled["media"][0]["transcript"], "Pick up the car keys");
}

TEST_F(MediaTest, UploadsWithoutAFileOrWithABadKindAreRefused)
{
    EXPECT_EQ(upload({{"kind", "audio", "", ""}})->status, 400);
    EXPECT_EQ(upload({{"kind", "spreadsheet", "", ""}, {"file", "x", "a.bin", ""}})->status, 400);
    // An image is accepted but not transcribed, so its status is "none" and no result needs to be
    // queued.
    const Json image = json(upload({{"kind", "image", "", ""}, {"file", "png", "photo.png", "image/png"}}));
    EXPECT_EQ(image["transcription_status"], "none");
}

} // namespace

} // namespace tavrik::testserver::test
