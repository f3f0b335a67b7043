#pragma once

#include <QString>

#include <stdexcept>

namespace tavrik {

class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What other users may do with an existing folder: whatever its caller can bear.
enum class OthersMay {
    // List it, as its files keep their contents to themselves; never write in it, where they could
    // replace, remove or plant what it holds.
    list,
    // Nothing: what the folder holds relies on it alone to stay private.
    nothing,
};

// A folder this program keeps its own files in. A missing one is made for its owner alone (0700), with
// any missing parents. One that exists keeps its mode, whoever made it: it must be a real folder of this
// user's own, not a link (which is never followed), and other users (those of its group too, unless the
// group is the user's own) may do with it no more than `others` allows. Throws FolderError naming the
// folder and what is wrong with it.
void prepareOwnFolder(const QString& folder, OthersMay others);

} // namespace tavrik
