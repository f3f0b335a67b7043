#pragma once

#include "platform/http/http_response.h"
#include "platform/json.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace tavrik::api {

// Readers of the answer forms of the endpoint catalogue; each throws ApiFormatError on another shape.
Json decodeObject(const http::HttpResponse& response);
// The same for an answer too large to free on the thread that holds it last: it is freed on a worker.
std::shared_ptr<const Json> decodeLargeObject(const http::HttpResponse& response);
std::vector<Json> decodeObjectList(const http::HttpResponse& response);
std::vector<Json> objectList(const Json& value);
QByteArray decodeBytes(const http::HttpResponse& response);
QString requireText(const Json& object, const char* key);

} // namespace tavrik::api
