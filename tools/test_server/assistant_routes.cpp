#include "test_server/json_access.h"
#include "test_server/routes.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tavrik::testserver {

namespace {

const Json& voices()
{
    static const Json list = Json::array({
        {{"id", "aria"}, {"name", "Aria"}, {"description", "Warm and clear"}, {"preview_url", nullptr}},
        {{"id", "omar"},
         {"name", "Omar"},
         {"description", "Calm, for Arabic and English"},
         {"preview_url", nullptr}},
        {{"id", "lena"}, {"name", "Lena"}, {"description", nullptr}, {"preview_url", nullptr}},
    });
    return list;
}

// MPEG-1 Layer III frames at 128 kbit/s and 44.1 kHz whose empty side information decodes as
// silence: valid audio for any player, about 26 ms per frame.
std::string silentMp3(size_t frames)
{
    constexpr size_t frameSize = 417;
    std::string frame(frameSize, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    std::string audio;
    audio.reserve(frames * frameSize);
    for (size_t i = 0; i < frames; ++i)
        audio += frame;
    return audio;
}

std::string requiredText(const Json& body, const char* key)
{
    if (!hasString(body, key))
        throw fieldError(key, "This field is required.");
    return body[key].get<std::string>();
}

void listVoices(Call& call)
{
    call.json(200, {{"voices", voices()}});
}

void speak(Call& call)
{
    const Json body = call.body();
    const std::string text = requiredText(body, "text");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw fieldError("text", "This field may not be blank.");
    if (text.size() > 5000)
        throw fieldError("text", "Ensure this field has no more than 5000 characters.");
    if (body.contains("voice")) {
        const std::string voice = requiredText(body, "voice");
        if (std::none_of(voices().begin(), voices().end(), [&](const Json& v) { return v["id"] == voice; }))
            throw fieldError("voice", "Unknown voice \"" + voice + "\".");
    }
    // About as long as reading the text aloud would take, within 1 to 10 seconds.
    const size_t frames = std::clamp<size_t>(text.size() * 2, 38, 380);
    call.response.status = 200;
    call.response.set_content(silentMp3(frames), "audio/mpeg");
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n-*");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The stand-in for the real server's task extraction: one task per sentence, line, comma clause or
// clause joined by "and", each starting with a capital letter. Spoken transcripts come without
// punctuation, so "and" is often the only mark between two tasks.
void extractTasks(Call& call)
{
    static const std::regex conjunction(R"(\s+and\s+)", std::regex::icase);
    const std::string text = std::regex_replace(requiredText(call.body(), "text"), conjunction, "\n");
    Json tasks = Json::array();
    std::string sentence;
    const auto finish = [&] {
        std::string title = trimmed(sentence);
        sentence.clear();
        if (title.empty())
            return;
        title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
        tasks.push_back({{"title", title}});
    };
    for (char c : text) {
        if (c == '.' || c == '!' || c == '?' || c == ';' || c == ',' || c == '\n')
            finish();
        else
            sentence += c;
    }
    finish();
    call.json(200, {{"tasks", tasks}});
}

} // namespace

void addAssistantRoutes(Router& router)
{
    router.get(api("/tts/voices/"), Access::SignedIn, listVoices);
    router.post(api("/tts/"), Access::SignedIn, speak);
    router.post(api("/ai/extract/"), Access::SignedIn, extractTasks);
}

} // namespace tavrik::testserver
