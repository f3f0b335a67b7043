/*
 * Makes the random tokens and SHA-256 challenges of a browser sign-in, both through one encoder
 * whose output needs no escaping in a URL.
 */
#include "data/auth/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

namespace tavrik::auth {

QString base64UrlNoPadding(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomUrlToken(int byteCount)
{
    // Rounded up to whole words: 33 bytes take 9 words, and the copy below leaves out the 3 spare
    // bytes.
    std::vector<quint32> words((byteCount + 3) / 4);
    // system() reads the kernel's random source, never a seeded generator.
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), byteCount);
    return base64UrlNoPadding(bytes);
}

QString codeChallenge(const QString& verifier)
{
    return base64UrlNoPadding(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

} // namespace tavrik::auth
