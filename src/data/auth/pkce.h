#pragma once

#include <QByteArray>
#include <QString>

namespace tavrik::auth {

// Base64url without the trailing "=", the form OAuth uses for states, verifiers and challenges.
QString base64UrlNoPadding(const QByteArray& bytes);

// Random bytes from the operating system's secure source, Base64url-encoded.
QString randomUrlToken(int byteCount);

// The S256 code challenge of a verifier.
QString codeChallenge(const QString& verifier);

} // namespace tavrik::auth
