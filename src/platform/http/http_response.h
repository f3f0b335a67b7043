#pragma once

#include "platform/http/http_request.h"

#include <QUrl>

namespace tavrik::http {

struct HttpResponse {
    int status = 0;
    QByteArray body;
    // Where the answer came from, after any redirects.
    QUrl url;
    HeaderList headers;

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
};

} // namespace tavrik::http
