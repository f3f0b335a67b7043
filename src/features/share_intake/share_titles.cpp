/*
 * Picks a title from the first source that is present: the first line of the shared text, then the
 * kind of the first visual, then a generic phrase. A task also tries the first file's name before
 * the generic phrase, and its visual titles carry the time passed in. Both titles end in the same
 * cut with different limits.
 */
#include "features/share_intake/share_titles.h"

#include "data/domain/title_cut.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

QString shareTimeText(const QDateTime& now)
{
    return now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString sharedTaskTitle(const SharePayload& payload, const QString& now, const AppLocalizations& l10n)
{
    const QString text = sharedText(payload);
    const std::optional<SharedFile> visual = firstVisual(payload);
    QString title;
    if (!text.isEmpty())
        title = domain::firstLine(text);
    else if (visual)
        title = visual->kind == u"image" ? l10n.shareIntakeImageAt(now) : l10n.shareIntakeVideoAt(now);
    else if (!payload.files.empty())
        title = sharedFileName(payload.files.front().path);
    else
        title = l10n.shareIntakeSharedItem();
    return domain::cutTitle(title, 200, 197);
}

QString sharedNoteTitle(const SharePayload& payload, const AppLocalizations& l10n)
{
    const QString text = sharedText(payload);
    const std::optional<SharedFile> visual = firstVisual(payload);
    QString title;
    // There is no file name step here: without text or a visual, a note gets the generic title
    // even when files were shared.
    if (!text.isEmpty())
        title = domain::firstLine(text);
    else if (visual)
        title = visual->kind == u"image" ? l10n.shareIntakeSharedImage() : l10n.shareIntakeSharedVideo();
    else
        title = l10n.shareIntakeSharedItem();
    return domain::cutTitle(title, 60, 57);
}

} // namespace tavrik::ui
