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

std::optional<QString> textOfFile(const QString& path)
{
    if (!QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("text/plain")))
        return std::nullopt;
    QFile file(path);
    if (file.size() > maxSharedTextBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless: a sequence cut off at the end is an error, not a wait for more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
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
            // Only the file's status is looked at before reading: a pipe or a device never ends.
            if (!QFileInfo(path).isFile())
                return;
            if (const std::optional<QString> text = textOfFile(path))
                texts << *text;
            else
                payload.files.push_back(
                    {.path = QFileInfo(path).absoluteFilePath(), .kind = sharedFileKind(path)});
        },
        [](const QString&) {});
    const QString text = texts.join(QStringLiteral("\n\n"));
    if (!text.trimmed().isEmpty())
        payload.text = text;
    if (!payload.text && payload.files.empty())
        return std::nullopt;
    return payload;
}

} // namespace tavrik::ui
