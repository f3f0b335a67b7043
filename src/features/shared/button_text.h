#pragma once

#include <QString>

namespace tavrik::ui {

// Buttons, menu items and tabs read "&" as the mark of a keyboard mnemonic and hide it; texts such as
// "Daily & weekly review" or names from the server must show it as it is.
inline QString buttonText(const QString& text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace tavrik::ui
