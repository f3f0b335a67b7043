#pragma once

#include "platform/http/http_response.h"
#include "platform/json.h"

#include <QByteArray>

#include <vector>

namespace tavrik::api {

// Readers of the answer forms of the endpoint catalogue; each throws ApiFormatError on another shape.
Json decodeObject(const http::HttpResponse& response);
std::vector<Json> decodeObjectList(const http::HttpResponse& response);
std::vector<Json> objectList(const Json& value);
QByteArray decodeBytes(const http::HttpResponse& response);
QString requireText(const Json& object, const char* key);

} // namespace tavrik::api
