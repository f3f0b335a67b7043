#pragma once

#include <QString>

#include <optional>

namespace tavrik::ui {

// Where a voice capture goes: the tasks of a list, or a new note.
struct VoiceTarget {
    std::optional<QString> listId;
    bool isNote = false;

    static VoiceTarget forList(const QString& listId) { return VoiceTarget{listId, false}; }
    static VoiceTarget forNote() { return VoiceTarget{std::nullopt, true}; }

    bool operator==(const VoiceTarget&) const = default;
};

} // namespace tavrik::ui
