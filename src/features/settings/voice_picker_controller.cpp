/*
 * Fetches the voices from the server, passes the choice on to the settings and plays one preview
 * at a time. Each call of preview takes a new serial number, and a synthesis result is played only
 * if its number is still the current one. Views learn of new state through the changed signal,
 * which carries no data, so they read the getters again. Continuations are bound to this object
 * and do not run once it is destroyed.
 */
#include "features/settings/voice_picker_controller.h"

#include "core/links/open_link.h"

namespace tavrik::ui {

QString VoicePickerController::sampleSentence()
{
    return QStringLiteral("Good morning. Here is your task list for today.");
}

std::vector<domain::TtsVoice> VoicePickerController::voicesOf(const Json& answer)
{
    const auto list = answer.is_object() ? answer.find("voices") : answer.end();
    // The order of the tests matters: the iterator is dereferenced only once it is known to point
    // at a member of an object.
    if (!answer.is_object() || list == answer.end() || !list->is_array())
        throw api::ApiFormatError();
    std::vector<domain::TtsVoice> voices;
    for (const Json& entry : *list) {
        // One entry without a string id and name rejects the whole answer. The description and the
        // sample address are optional, and a wrong type merely leaves them out.
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            !entry.contains("name") || !entry["name"].is_string())
            throw api::ApiFormatError();
        domain::TtsVoice voice;
        voice.id = entry["id"].get<QString>();
        voice.name = entry["name"].get<QString>();
        if (entry.contains("description") && entry["description"].is_string())
            voice.detail = entry["description"].get<QString>();
        // Only web addresses are played; any other sample is synthesised like a voice without one.
        if (entry.contains("preview_url") && entry["preview_url"].is_string()) {
            const QString url = entry["preview_url"].get<QString>();
            if (!url.isEmpty() && isWebAddress(QUrl(url)))
                voice.sampleUrl = url;
        }
        voices.push_back(std::move(voice));
    }
    return voices;
}

VoicePickerController::VoicePickerController(Services services, domain::SpeechEngine engine, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_engine(engine)
    , m_player(m_services.makePlayer())
{
    // The player's signals carry no serial number, so they count for whichever preview is current
    // when they arrive.
    connect(m_player.get(), &AudioPlayer::finished, this, [this] { endPreview(m_serial); });
    connect(m_player.get(), &AudioPlayer::failed, this,
            [this](const QString& message) { fail(m_serial, message); });
    domain::Settings* settings = m_services.settings.settings;
    connect(settings, &domain::Settings::elevenVoiceChanged, this, &VoicePickerController::changed);
    connect(settings, &domain::Settings::deviceVoiceChanged, this, &VoicePickerController::changed);
}

VoicePickerController::~VoicePickerController()
{
    m_player->stop();
}

void VoicePickerController::load()
{
    m_voices.reset();
    emit changed();
    m_services.api->ttsVoices().then(this, [this](QFuture<Json> answer) {
        try {
            // A failed request rethrows its exception from result(), so it ends in the same
            // handler as a malformed answer.
            m_voices = voicesOf(answer.result());
        } catch (...) {
            m_error = api::ApiClient::describe(std::current_exception());
        }
        emit changed();
    });
}

std::optional<QString> VoicePickerController::chosenId() const
{
    const domain::Settings& settings = *m_services.settings.settings;
    const auto voice =
        m_engine == domain::SpeechEngine::elevenlabs ? settings.elevenVoice() : settings.deviceVoice();
    return voice ? std::optional(voice->id) : std::nullopt;
}

void VoicePickerController::choose(const std::optional<domain::TtsVoice>& voice)
{
    // Emits nothing itself: the settings' voice signals, connected in the constructor, are passed
    // on as changed.
    domain::setTtsVoice(m_services.settings, m_engine, voice);
}

void VoicePickerController::preview(const domain::TtsVoice& voice)
{
    // Counted up even when the call only stops a preview. If the first press takes 1 and a second
    // press on the same voice takes 2, audio that arrives with 1 is dropped.
    const quint64 serial = ++m_serial;
    if (m_previewing == voice.id) {
        m_player->stop();
        m_previewing.reset();
        emit changed();
        return;
    }
    m_previewing = voice.id;
    emit changed();
    if (!m_player->hasOutputDevice()) {
        m_noAudioDevice = true;
        m_player->stop();
        endPreview(serial);
        return;
    }
    if (voice.sampleUrl) {
        m_player->playUrl(QUrl(*voice.sampleUrl));
        return;
    }
    // The player keeps what it plays until the next sample: a sample that was replaced while being
    // synthesised is dropped here.
    m_player->stop();
    m_services.api->tts(sampleSentence(), voice.id).then(this, [this, serial](QFuture<QByteArray> answer) {
        QByteArray audio;
        try {
            audio = answer.result();
        } catch (...) {
            fail(serial, api::ApiClient::describe(std::current_exception()));
            return;
        }
        if (serial == m_serial)
            m_player->playBytes(audio);
    });
}

void VoicePickerController::endPreview(quint64 serial)
{
    if (serial != m_serial || !m_previewing)
        return;
    m_previewing.reset();
    emit changed();
}

void VoicePickerController::fail(quint64 serial, const QString& message)
{
    m_error = message;
    // The message of an outdated preview is still shown, but only the current one may clear the
    // playing state, as that now belongs to a newer voice.
    if (serial == m_serial)
        m_previewing.reset();
    emit changed();
}

} // namespace tavrik::ui
