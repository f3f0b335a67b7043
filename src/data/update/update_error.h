#pragma once

#include <stdexcept>
#include <string>

namespace tavrik::update {

// An installation failure whose text is meant for the person who asked for the update.
class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tavrik::update
