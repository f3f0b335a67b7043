/*
 * Answers small questions about shared content: its text, its first file of a kind, and the kind
 * and name of a file.
 */
#include "features/share_intake/share_payload.h"

namespace tavrik::ui {

QString sharedText(const SharePayload& payload)
{
    return payload.text.value_or(QString()).trimmed();
}

std::optional<SharedFile> firstVisual(const SharePayload& payload)
{
    for (const SharedFile& file : payload.files) {
        if (file.kind == u"image" || file.kind == u"video")
            return file;
    }
    return std::nullopt;
}

std::optional<SharedFile> firstAudio(const SharePayload& payload)
{
    for (const SharedFile& file : payload.files) {
        if (file.kind == u"audio")
            return file;
    }
    return std::nullopt;
}

QString sharedFileKindOf(const QString& type)
{
    for (const char* kind : {"audio", "image", "video"}) {
        // The slash makes the whole first part count: "image/png" gives "image", but "imagery/x"
        // gives "file".
        if (type.startsWith(QLatin1String(kind) + u'/'))
            return QString::fromLatin1(kind);
    }
    return QStringLiteral("file");
}

QString sharedFileName(const QString& path)
{
    // lastIndexOf gives -1 when nothing is found, so "a.png" is kept whole from position 0. In
    // "a/b\c.png" the later separator, at 3, wins and leaves "c.png".
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

} // namespace tavrik::ui
