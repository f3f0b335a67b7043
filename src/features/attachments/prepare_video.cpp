/*
 * Checks a video before upload by its file status alone, without opening it, and reports the
 * outcome through a future that is already finished.
 */
#include "features/attachments/prepare_video.h"

#include "platform/http/future_support.h"

#include <QFileInfo>

#include <cmath>

namespace tavrik::ui {

namespace {

std::string tooLargeText(qint64 size)
{
    // Counts in units of 1024 * 1024 and rounds to the nearest: 70,000,000 bytes read as 67 MB.
    return "Video is " + std::to_string(std::llround(double(size) / (1024 * 1024))) +
           " MB; the limit is 60 MB.";
}

} // namespace

VideoTooLargeException::VideoTooLargeException(qint64 size)
    : std::runtime_error(tooLargeText(size))
    , m_size(size)
{
}

QFuture<QString> prepareVideoForUpload(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return http::failedFuture<QString>(
            std::runtime_error("cannot read the length of " + path.toStdString()));
    // A file of exactly the limit still passes.
    if (file.size() > maxVideoUploadBytes)
        return http::failedFuture<QString>(VideoTooLargeException(file.size()));
    return QtFuture::makeReadyFuture(path);
}

} // namespace tavrik::ui
