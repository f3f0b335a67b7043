#pragma once

#include <QString>

namespace tavrik::ui {

// Buttons, menu items and tabs read "&" as the mark of a keyboard mnemonic: they hide it and make
// Alt with the next character click them. A menu item also starts its shortcut text at a tab. Texts
// such as "Daily & weekly review" or names from users and the server must show as they are.
inline QString buttonText(const QString& text)
{
    return QString(text).replace(u'&', QStringLiteral("&&")).replace(u'\t', u' ');
}

} // namespace tavrik::ui
