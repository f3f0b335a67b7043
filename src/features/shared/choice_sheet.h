#pragma once

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace tavrik::ui {

struct SheetChoice {
    QString value;
    QString text;
    // A one-colour SVG drawn before the text; none when empty.
    QString iconPath;
};

// A bottom sheet with one row per choice, in order, under a bold header when one is given. A row
// closes the sheet with its value; Esc or a click outside gives none.
QFuture<std::optional<QString>> showChoiceSheet(QWidget* parent, const QString& header,
                                                const std::vector<SheetChoice>& choices);

} // namespace tavrik::ui
