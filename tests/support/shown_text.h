#pragma once

#include <QKeySequence>
#include <QString>
#include <QTextDocument>

// What a person sees of a widget's text, for checking that user and server texts show as they are.
namespace tavrik::test {

// The text of a button, menu item or tab as drawn: "&&" is one "&", a lone "&" marks a mnemonic and
// is hidden.
inline QString shownButtonText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Whether the text makes Alt with some key click its button.
inline bool makesMnemonic(const QString& text)
{
    return !QKeySequence::mnemonic(text).isEmpty();
}

// A tool tip as shown: rich text when Qt takes it for rich text, else plain.
inline QString shownToolTip(const QString& tip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    return document.toPlainText();
}

// A name that a careless widget shows as "A  B x", with a mnemonic and bold text.
inline const QString hostileName = QStringLiteral("A & B <b>x</b>");

} // namespace tavrik::test
