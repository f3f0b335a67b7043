/*
 * Wraps Qt's hashing, random and Base64 functions for callers that hold bytes in std::string.
 * Conversions pass explicit lengths, so zero bytes survive.
 */
#include "test_server/crypto.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <vector>

namespace tavrik::testserver {

namespace {

QByteArray bytesOf(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}
std::string textOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

std::string base64Url(const std::string& bytes)
{
    return textOf(bytesOf(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Malformed text gives an empty string, the same result as empty input, so callers cannot tell the
// two apart.
std::string fromBase64Url(const std::string& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        bytesOf(text), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? textOf(*decoded) : std::string();
}

std::string randomToken(int byteCount)
{
    // Rounds up to whole 32-bit words and then uses only the bytes asked for: 5 bytes take 2
    // words, and 24 bytes take 6 and encode to 32 characters.
    std::vector<quint32> words(size_t((byteCount + 3) / 4));
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const std::string bytes(reinterpret_cast<const char*>(words.data()), size_t(byteCount));
    return base64Url(bytes);
}

std::string sixDigitCode()
{
    // The bound is exclusive, so the value has at most six digits and the padding length cannot go
    // below zero: 42 becomes "000042".
    const quint32 value = QRandomGenerator::system()->bounded(1000000u);
    std::string code = std::to_string(value);
    return std::string(6 - code.size(), '0') + code;
}

std::string sha256(const std::string& bytes)
{
    return textOf(QCryptographicHash::hash(bytesOf(bytes), QCryptographicHash::Sha256));
}

std::string sha256Hex(const std::string& bytes)
{
    return textOf(QCryptographicHash::hash(bytesOf(bytes), QCryptographicHash::Sha256).toHex());
}

std::string hmacSha256(const std::string& key, const std::string& message)
{
    return textOf(
        QMessageAuthenticationCode::hash(bytesOf(message), bytesOf(key), QCryptographicHash::Sha256));
}

bool equalSecrets(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all positions, so the place of a mismatch does not shorten the
    // loop.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace tavrik::testserver
