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

// A folder held open: what is reached through `path()` is this folder, even when a name on the way to it
// is changed or replaced meanwhile.
class HeldFolder {
public:
    explicit HeldFolder(int descriptor);
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    int descriptor() const { return m_descriptor; }
    // The folder through this process's own table of open files, valid while it is held.
    QString path() const;

private:
    int m_descriptor = -1;
};

enum class MakeMissing { no, yes };

// Opens `folder`, which lies inside `top` (a folder of the user's own, such as their cache folder), one
// name at a time from `top` down, never following a link, so that no other user can steer it anywhere
// by planting a link or a folder on the way. `top` and every folder below it are checked as
// prepareOwnFolder checks an existing folder (the user's own, not writable by others), the last one
// against `others`; missing ones are made for the user alone when asked. Throws FolderError naming the
// folder and what is wrong with it.
HeldFolder openOwnFolderWithin(const QString& top, const QString& folder, OthersMay others, MakeMissing make);

} // namespace tavrik
