#pragma once

#include "platform/shared_value.h"

#include <QString>

#include <optional>

namespace tavrik::ui {

// The value of a provider that loads: loading until the first result, then the latest result or the
// error of the latest run. A reload keeps the previous data while it runs.
template <class T>
struct AsyncValue {
    SharedValue<T> data;
    std::optional<QString> error;
    bool loading = true;

    bool hasData() const { return data.has_value() && !error; }
    bool hasError() const { return error.has_value(); }
};

} // namespace tavrik::ui
