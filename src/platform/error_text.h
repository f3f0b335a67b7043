#pragma once

#include <QString>

#include <exception>

namespace tavrik {

// The text of an error that a step or a future ended with, for a log line or a message.
inline QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tavrik
