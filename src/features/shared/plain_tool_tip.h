#pragma once

#include <QString>
#include <QTextDocument>

namespace tavrik::ui {

// A tool tip is shown as rich text whenever Qt::mightBeRichText finds markup in it. Texts from users
// and the server are shown as they are: such a text is escaped, inside markup that keeps it on its
// lines as plain text would be.
inline QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace tavrik::ui
