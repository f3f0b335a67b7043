#pragma once

#include <QFuture>
#include <QString>

#include <stdexcept>

namespace tavrik::ui {

// A video too big to be uploaded; its text is the same in every language.
class VideoTooLargeException : public std::runtime_error {
public:
    explicit VideoTooLargeException(qint64 size);

    qint64 size() const { return m_size; }

private:
    qint64 m_size;
};

// The largest video that may be uploaded: 60 MiB.
inline constexpr qint64 maxVideoUploadBytes = 62'914'560;

// The path unchanged when the file may be uploaded; fails with VideoTooLargeException when it is over the
// limit, or with the file system's error when its length cannot be taken.
QFuture<QString> prepareVideoForUpload(const QString& path);

} // namespace tavrik::ui
