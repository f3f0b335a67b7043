/*
 * Keeps uploads as Base64 text in the `files` table and hands out download addresses made of the
 * origin, the id, a random key and the file's extension. `storeFile` encodes and `storedFile`
 * decodes, so the two must change together.
 */
#include "test_server/files.h"

#include "test_server/crypto.h"
#include "test_server/sql_values.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace tavrik::testserver {

std::string storeFile(ServerContext& context, const std::string& id, qint64 ownerId,
                      const std::string& contentType, const std::string& bytes, const std::string& fileName)
{
    // Drawn anew on each call, so storing again under the same id gives a different address.
    const std::string key = randomToken(16);
    const QByteArray content = QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64();
    context.sql().execute(
        QStringLiteral("INSERT OR REPLACE INTO files (id, owner_id, file_key, content_type, content) VALUES "
                       "(?, ?, ?, ?, ?)"),
        {textValue(id), ownerId, textValue(key), textValue(contentType), QString::fromLatin1(content)});
    return context.origin + "/files/" + id + "/" + key + extensionOf(fileName);
}

std::optional<std::string> storedFile(ServerContext& context, const std::string& id)
{
    const auto file =
        context.sql().selectOne(QStringLiteral("SELECT content FROM files WHERE id = ?"), {textValue(id)});
    if (!file)
        return std::nullopt;
    return QByteArray::fromBase64(sql::textOf(file->at(0)).toLatin1()).toStdString();
}

void removeFile(ServerContext& context, const std::string& id)
{
    context.sql().execute(QStringLiteral("DELETE FROM files WHERE id = ?"), {textValue(id)});
}

std::string extensionOf(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    // The length counted here includes the dot, so up to eight characters may follow it:
    // ".markdown" is nine long and passes. A name ending in a dot gives nothing.
    if (dot == std::string::npos || dot + 1 == fileName.size() || fileName.size() - dot > 9)
        return {};
    const std::string extension = fileName.substr(dot);
    // Taking `unsigned char` matters because `isalnum` is undefined for negative values, which
    // bytes of non-ASCII names can be.
    const bool plain =
        std::all_of(extension.begin() + 1, extension.end(), [](unsigned char c) { return std::isalnum(c); });
    return plain ? extension : std::string();
}

} // namespace tavrik::testserver
