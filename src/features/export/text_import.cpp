#include "features/export/text_import.h"

#include "features/export/white_space.h"
#include "l10n/gen/app_localizations.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace tavrik::ui {

void pickTextFile(QWidget* parent, TextFilePickHandler done)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("*.md *.txt *.markdown"));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty())
            return done({});
        done(readTextFile(files.first()));
    });
    dialog->open();
}

TextFilePick readTextFile(const QString& path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, TextFileError{TextFileError::Kind::unreadable, name, file.errorString()}};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, TextFileError{TextFileError::Kind::unreadable, name, file.errorString()}};
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return {std::nullopt, TextFileError{TextFileError::Kind::notUtf8, name, {}}};
    return {PickedTextFile{name, text}, std::nullopt};
}

QString importErrorText(const AppLocalizations& l10n, const TextFileError& error)
{
    if (error.kind == TextFileError::Kind::notUtf8)
        return l10n.importNotUtf8(error.fileName);
    return l10n.importUnreadable(error.fileName, error.detail);
}

ImportedNote parseMarkdownImport(const QString& fileName, const QString& text)
{
    QStringList lines = text.split(u'\n');
    const QString first = trimWhiteSpaceStart(lines.first());
    if (first.startsWith(QLatin1String("# "))) {
        const QString title = trimWhiteSpace(first.mid(2));
        lines.removeFirst();
        const QString body = trimWhiteSpaceStart(lines.join(u'\n'));
        return {body, title.isEmpty() ? fileName : title};
    }
    static const QRegularExpression extension(QStringLiteral("\\.(md|txt|markdown)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString title = fileName;
    title.remove(extension);
    return {text, title};
}

} // namespace tavrik::ui
