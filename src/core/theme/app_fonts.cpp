/*
 * Registers the application's own fonts after comparing each file's SHA-256 digest with the one
 * listed beside its path. A file that cannot be read, does not match or holds no usable font is
 * logged and skipped, and the others still load. The family returned is that of the last file that
 * loaded.
 */
#include "core/theme/app_fonts.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFontDatabase>

namespace tavrik::ui {

const std::vector<FontFile>& bundledFonts()
{
    static const std::vector<FontFile> files{
        {QStringLiteral(":/fonts/PlusJakartaSans-400.woff2"),
         "221a4135d06a4b33abbd535e9a0da4e565d19545ddd9267c4e678a916d54d9b6"},
        {QStringLiteral(":/fonts/PlusJakartaSans-500.woff2"),
         "bad081c8dbc15aed6c5e4cde5461914f7b3bdc295b7a7aed177e4beddb79bffa"},
        {QStringLiteral(":/fonts/PlusJakartaSans-600.woff2"),
         "8872bb5c9111df9bd3162c2394aee6354d782b13408a4dd5bbf65c48207206e6"},
        {QStringLiteral(":/fonts/PlusJakartaSans-700.woff2"),
         "2050755bf475817c96ac7d914c7f07cc3c2d11ff4b3fb4747b8d41de584aad17"},
    };
    return files;
}

QString loadVerifiedFonts(const std::vector<FontFile>& files)
{
    QString family;
    for (const auto& file : files) {
        QFile source(file.path);
        if (!source.open(QIODevice::ReadOnly)) {
            qDebug().noquote() << "font: cannot read" << file.path;
            continue;
        }
        // Read once into memory: the bytes that are hashed are the very bytes given to the font
        // database, so a change on disk cannot slip in between.
        const QByteArray data = source.readAll();
        const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
        // toHex writes lower-case digits, so the listed digest is lowered to match.
        if (digest != file.sha256.toLower()) {
            qDebug().noquote() << "font: digest mismatch, not loaded:" << file.path;
            continue;
        }
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || families.isEmpty()) {
            qDebug().noquote() << "font: not a usable font:" << file.path;
            continue;
        }
        family = families.front();
    }
    return family;
}

} // namespace tavrik::ui
