#pragma once

#include <stdexcept>

namespace tavrik::api {

// An answer of another shape than the endpoint promises (an HTML page, a missing key, a wrong type).
class ApiFormatError : public std::runtime_error {
public:
    ApiFormatError()
        : std::runtime_error("Unexpected answer from the server.")
    {
    }
    using std::runtime_error::runtime_error;
};

} // namespace tavrik::api
