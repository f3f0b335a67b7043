#pragma once

#include <string>

namespace tavrik::testserver {

// Base64url without padding, the form of tokens and PKCE values.
std::string base64Url(const std::string& bytes);
std::string fromBase64Url(const std::string& text);

// Unpadded Base64url of `byteCount` bytes from the operating system's secure source.
std::string randomToken(int byteCount = 32);
// Six decimal digits from the secure source, leading zeros kept.
std::string sixDigitCode();

std::string sha256(const std::string& bytes);
std::string sha256Hex(const std::string& bytes);
std::string hmacSha256(const std::string& key, const std::string& message);

// Compares without an early exit, so a guessed secret learns nothing from the time taken.
bool equalSecrets(const std::string& a, const std::string& b);

} // namespace tavrik::testserver
