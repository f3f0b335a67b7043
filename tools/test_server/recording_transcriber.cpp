/*
 * Turns the bytes of an uploaded recording into text. transcribeRecording puts them into a
 * temporary file, decodeSamples runs a GStreamer pipeline over that file and gathers the samples
 * in memory, and one shared decoder then reads them.
 */
#include "test_server/recording_transcriber.h"

#include "platform/voice/sphinx_decoder.h"

#include <QTemporaryFile>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tavrik::testserver {

namespace {

struct PipelineDeleter {
    void operator()(GstElement* pipeline) const
    {
        // GStreamer requires the NULL state before the last reference goes. The change also stops
        // the streaming thread.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};
using Pipeline = std::unique_ptr<GstElement, PipelineDeleter>;

// The file's audio as 16 kHz, one-channel, 16-bit samples; none when it does not decode.
std::optional<std::vector<std::int16_t>> decodeSamples(const QString& path)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gst_init(nullptr, nullptr); });
    // The path goes in as a property, never into the pipeline's text.
    GError* error = nullptr;
    // decodebin picks the decoder from the content, and the caps before the sink fix the sample
    // layout that the callback relies on. With sync=false the sink does not wait for the clock, so
    // decoding can run faster than playback.
    Pipeline pipeline(gst_parse_launch("filesrc name=source ! decodebin ! audioconvert ! audioresample ! "
                                       "audio/x-raw,format=S16LE,rate=16000,channels=1,layout=interleaved ! "
                                       "appsink name=sink sync=false",
                                       &error));
    // An error can come with a partly built pipeline, which the smart pointer releases on return.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    // The lookup returns a new reference, so it is released once the property is set.
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline.get()), "source");
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(source);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink");
    std::vector<std::int16_t> samples;
    GstAppSinkCallbacks callbacks{};
    // Runs on the pipeline's streaming thread while this one waits on the bus.
    callbacks.new_sample = [](GstAppSink* appSink, gpointer into) {
        GstSample* sample = gst_app_sink_pull_sample(appSink);
        if (!sample)
            return GST_FLOW_EOS;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The size is in bytes and a sample takes two: 3200 bytes are 1600 samples, a tenth of
            // a second.
            const auto* data = reinterpret_cast<const std::int16_t*>(map.data);
            static_cast<std::vector<std::int16_t>*>(into)->insert(
                static_cast<std::vector<std::int16_t>*>(into)->end(), data, data + map.size / 2);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &samples, nullptr);
    gst_object_unref(sink);
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return std::nullopt;

    GstBus* bus = gst_element_get_bus(pipeline.get());
    // Gives null when neither message arrives within 30 seconds.
    GstMessage* end =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    // Only a stream that played to its end counts: a decoding error or a stall gives none.
    const bool whole = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    // Stops the streaming thread before samples is read here, since the callback appends to it
    // without a lock.
    pipeline.reset();
    if (!whole || samples.empty())
        return std::nullopt;
    return samples;
}

} // namespace

std::optional<std::string> transcribeRecording(const std::string& bytes)
{
    // The file is removed with this object, so it must live until decodeSamples returns.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return std::nullopt;
    // Closing flushes the buffered bytes, which the pipeline reads by file name.
    file.close();
    // Decoding the audio happens outside the lock, so uploads wait for each other only at the
    // recognizer.
    const auto samples = decodeSamples(file.fileName());
    if (!samples)
        return std::nullopt;
    // The model loads once and serves every upload, one at a time.
    static std::mutex decoding;
    static std::unique_ptr<voice::SphinxDecoder> decoder;
    const std::lock_guard lock(decoding);
    try {
        // A failed load leaves the pointer empty, so the next upload tries again.
        if (!decoder)
            decoder = std::make_unique<voice::SphinxDecoder>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return voice::transcribeSamples(*decoder, *samples).toStdString();
}

} // namespace tavrik::testserver
