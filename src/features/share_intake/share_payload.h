#pragma once

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// A file shared into the application.
struct SharedFile {
    QString path;
    // "audio", "image", "video", or "file" for anything else.
    QString kind;

    bool operator==(const SharedFile&) const = default;
};

// What another application shared: a text, files in the order given, or both.
struct SharePayload {
    std::optional<QString> text;
    std::vector<SharedFile> files;

    bool operator==(const SharePayload&) const = default;
};

// The shared text trimmed, or empty when there is none.
QString sharedText(const SharePayload& payload);
// The first image or video shared, or none.
std::optional<SharedFile> firstVisual(const SharePayload& payload);
// The first audio file shared, or none.
std::optional<SharedFile> firstAudio(const SharePayload& payload);

// "audio", "image" or "video" by the name of the file's type as the desktop knows it (content first,
// then name), such as "image/png"; "file" for anything else.
QString sharedFileKindOf(const QString& type);

// The last part of the path after the last "/" or "\".
QString sharedFileName(const QString& path);

} // namespace tavrik::ui

Q_DECLARE_METATYPE(tavrik::ui::SharePayload)
