/*
 * Turns the body of an HTTP answer into JSON values, bytes or text of a checked shape, and throws
 * ApiFormatError when the shape differs. The JSON readers parse first and then test the outer
 * type. The list reader passes its parsed value to objectList, which also serves lists found
 * inside a larger answer.
 */
#include "data/api/api_decode.h"

#include "data/api/api_errors.h"

#include <QThreadPool>

namespace tavrik::api {

Json decodeObject(const http::HttpResponse& response)
{
    std::optional<Json> value = parseJson(response.body);
    if (!value || !value->is_object())
        throw ApiFormatError();
    return std::move(*value);
}

std::shared_ptr<const Json> decodeLargeObject(const http::HttpResponse& response)
{
    // Millions of values are millions of frees: done on the interface thread, they would stop it.
    return std::shared_ptr<const Json>(new Json(decodeObject(response)), [](const Json* json) {
        QThreadPool::globalInstance()->start([json] { delete json; });
    });
}

std::vector<Json> decodeObjectList(const http::HttpResponse& response)
{
    std::optional<Json> value = parseJson(response.body);
    if (!value)
        throw ApiFormatError();
    return objectList(*value);
}

std::vector<Json> objectList(const Json& value)
{
    if (!value.is_array())
        throw ApiFormatError();
    std::vector<Json> objects;
    objects.reserve(value.size());
    for (const Json& item : value) {
        // One item that is not an object fails the whole list, while an empty array gives an empty
        // vector.
        if (!item.is_object())
            throw ApiFormatError();
        objects.push_back(item);
    }
    return objects;
}

QByteArray decodeBytes(const http::HttpResponse& response)
{
    if (response.body.isEmpty())
        throw ApiFormatError("The server sent an empty answer.");
    return response.body;
}

QString requireText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing key and a null fail alike, but an empty string passes.
    if (found == object.end() || !found->is_string())
        throw ApiFormatError();
    return fromStd(found->get<std::string>());
}

} // namespace tavrik::api
