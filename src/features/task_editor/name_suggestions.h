#pragma once

#include "platform/json.h"

#include <QStringList>

#include <vector>

namespace tavrik::ui {

// The names of at most four people, in the given order, whose name, user name or e-mail contains the
// typed text (ignoring case) and who are not chosen yet; none for blank text.
QStringList suggestNames(const std::vector<Json>& people, const QStringList& chosen, const QString& typed);

} // namespace tavrik::ui
