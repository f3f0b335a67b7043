#pragma once

#include "platform/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tavrik::http {

enum class Method { Get, Post, Put, Patch, Delete };

QByteArray methodName(Method method);

// Limits of one exchange; an absent value takes the client's default. The three phases limit a stall
// (receive restarts with every byte), the total limits the whole exchange, redirects included, so that a
// server that trickles its answer cannot keep a request open for ever.
struct Timeouts {
    std::optional<std::chrono::milliseconds> connect;
    std::optional<std::chrono::milliseconds> send;
    std::optional<std::chrono::milliseconds> receive;
    std::optional<std::chrono::milliseconds> total;

    // This set's values, each absent one taken from the fallback.
    Timeouts over(const Timeouts& fallback) const;
};

// Holds file paths rather than bytes, so a request sent again reads its files afresh.
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString path;
    };

    MultipartForm& addField(const QString& name, const QString& value);
    MultipartForm& addFile(const QString& name, const QString& path);

    std::vector<std::variant<Field, File>> parts;
};

// Fields of an "application/x-www-form-urlencoded" body, in order.
struct UrlEncodedForm {
    QList<QPair<QString, QString>> fields;
};

// A JSON body already written out, sent as it stands: large bodies are written once, where they are
// made, instead of being built as a value and written again.
struct JsonText {
    QByteArray text;
};

using Body = std::variant<std::monostate, Json, JsonText, MultipartForm, UrlEncodedForm>;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Where a successful answer's body goes instead of memory: written to the file as it arrives and in
// place, readable by its owner alone, only once whole. A body longer than the limit fails the request.
struct SaveTo {
    QString path;
    qint64 maxBytes = 0;
    // An answer kept on disk for its size, not a file asked for: it comes in whatever encoding the
    // network layer inflates, as any answer does, and one past the limit is refused as an answer.
    bool isAnswer = false;
};

// A request as a plain value, so hooks can read and change it and it can be sent again unchanged.
struct HttpRequest {
    Method method = Method::Get;
    // Joined to the client's base URL, unless it is an absolute URL.
    QString path;
    // Plain (not encoded) names and values; the client encodes them.
    QList<QPair<QString, QString>> query;
    HeaderList headers;
    Body body;
    Timeouts timeouts;
    // Values for the hooks; they never go on the wire.
    QVariantMap extra;
    // Download progress: bytes received so far and the total, -1 while unknown.
    std::function<void(qint64, qint64)> onProgress;
    // None: the body is kept in the response.
    std::optional<SaveTo> saveTo;
    // Of a body kept in the response: the most bytes it may have. A longer answer fails the request
    // as soon as it says so or passes the limit, never held whole. None: no limit.
    std::optional<qint64> maxBodyBytes;

    // Header names compare without regard to case.
    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
};

QByteArray headerValue(const HeaderList& headers, const QByteArray& name);

} // namespace tavrik::http
