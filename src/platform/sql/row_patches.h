#pragma once

#include <memory>
#include <optional>
#include <vector>

namespace tavrik::sql {

// How a row-following live query made one result from the one before it, for watchers that hold the one
// before and would otherwise compare every row to find the few that changed. Only a patch that replaced
// rows where they stood is told: the places of those rows, ascending. A note lasts as long as its result
// and is never mistaken for another result's, even one later made at the same address.
void notePatch(const std::shared_ptr<const void>& base, const std::shared_ptr<const void>& result,
               std::optional<std::vector<size_t>> replaced);

// The places of the rows replaced between the two results, when result was patched from base with
// nothing moved, taken out or put in; none when that cannot be said.
std::optional<std::vector<size_t>> replacedRows(const std::shared_ptr<const void>& base,
                                                const std::shared_ptr<const void>& result);

} // namespace tavrik::sql
