#pragma once

#include <optional>
#include <string>

namespace tavrik::testserver {

// The words of an uploaded recording, heard by the recognizer that the application dictates with: the
// stand-in for the real server's transcription service. None when the bytes are not audio that decodes
// or no recognizer model is installed.
std::optional<std::string> transcribeRecording(const std::string& bytes);

} // namespace tavrik::testserver
