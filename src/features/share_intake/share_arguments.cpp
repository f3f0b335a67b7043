#include "features/share_intake/share_arguments.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace tavrik::ui {

namespace {

const QString textOption = QStringLiteral("--text");

// A larger text file is shared as a file: its text would not fit a title or a note a user reads.
constexpr qint64 maxSharedTextBytes = 1 << 20;

// The files and texts of the arguments in order, each once: an argument is a file name unless it is
// an option or the text after "--text".
template <class OnText, class OnFile, class OnOption>
void walk(const QStringList& arguments, OnText onText, OnFile onFile, OnOption onOption)
{
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments.at(at);
        if (argument == textOption && at + 1 < arguments.size()) {
            onOption(argument);
            onText(arguments.at(++at));
        } else if (argument.startsWith(u'-')) {
            onOption(argument);
        } else {
            onFile(argument);
        }
    }
}

std::optional<ShareRefusal> refusalOf(const QString& path)
{
    // Only the file's status is looked at before opening it: a pipe or a device never ends.
    const QFileInfo info(path);
    if (!info.exists())
        return ShareRefusal::missingFile;
    if (!info.isFile())
        return ShareRefusal::notRegularFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ShareRefusal::unreadableFile;
    // The kernel's own files (under /proc) claim no size however much they hold.
    if (info.size() <= 0)
        return ShareRefusal::noReadableSize;
    return std::nullopt;
}

std::optional<QString> textOfFile(const QString& path, const QString& type)
{
    // Only plain text itself: SVG images, web pages, tables and scripts inherit from it but are no
    // text to read as a title or a note.
    if (type != u"text/plain")
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read no further than the limit, whatever size the file claimed.
    const QByteArray bytes = file.read(maxSharedTextBytes + 1);
    if (bytes.size() > maxSharedTextBytes)
        return std::nullopt;
    // Stateless: a sequence cut off at the end is an error, not a wait for more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString reasonText(ShareRefusal reason, const AppLocalizations& l10n)
{
    switch (reason) {
    case ShareRefusal::missingFile:
        return l10n.shareIntakeMissingFile();
    case ShareRefusal::notRegularFile:
        return l10n.shareIntakeNotRegularFile();
    case ShareRefusal::unreadableFile:
        return l10n.shareIntakeUnreadableFile();
    case ShareRefusal::noReadableSize:
        return l10n.shareIntakeNoReadableSize();
    }
    return {};
}

} // namespace

QStringList handOverArguments(const QStringList& arguments, const QDir& workingFolder)
{
    QStringList result;
    walk(
        arguments, [&](const QString& text) { result << text; },
        [&](const QString& file) {
            const QFileInfo found(workingFolder, file);
            result << (found.exists() ? found.absoluteFilePath() : file);
        },
        [&](const QString& option) { result << option; });
    return result;
}

std::optional<SharePayload> sharePayloadFromArguments(const QStringList& arguments)
{
    QStringList texts;
    SharePayload payload;
    walk(
        arguments, [&](const QString& text) { texts << text; },
        [&](const QString& path) {
            if (refusalOf(path))
                return;
            // Images, audio and video first: their types may inherit from plain text.
            const QString type = QMimeDatabase().mimeTypeForFile(path).name();
            const QString kind = sharedFileKindOf(type);
            std::optional<QString> text;
            if (kind == u"file")
                text = textOfFile(path, type);
            if (text)
                texts << *text;
            else
                payload.files.push_back({.path = QFileInfo(path).absoluteFilePath(), .kind = kind});
        },
        [](const QString&) {});
    const QString text = texts.join(QStringLiteral("\n\n"));
    if (!text.trimmed().isEmpty())
        payload.text = text;
    if (!payload.text && payload.files.empty())
        return std::nullopt;
    return payload;
}

std::vector<RefusedShare> refusedShares(const QStringList& arguments)
{
    std::vector<RefusedShare> refused;
    walk(
        arguments, [](const QString&) {},
        [&](const QString& path) {
            if (const std::optional<ShareRefusal> reason = refusalOf(path))
                refused.push_back({.path = path, .reason = *reason});
        },
        [](const QString&) {});
    return refused;
}

QString notSharedMessage(const std::vector<RefusedShare>& refused, const AppLocalizations& l10n)
{
    QStringList files;
    for (const RefusedShare& file : refused)
        files << QStringLiteral("%1 (%2)").arg(file.path, reasonText(file.reason, l10n));
    return l10n.shareIntakeNotShared(files.join(QStringLiteral(", ")));
}

} // namespace tavrik::ui
