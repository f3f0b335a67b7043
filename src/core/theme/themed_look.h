#pragma once

#include "core/theme/app_palette.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tavrik::ui {

using StyleSheetOf = std::function<QString(const AppPalette&)>;
using ColorOf = std::function<QColor(const AppPalette&)>;

// Colours a view writes into a style sheet or an icon of its own stay as they were when the theme
// changes: only the application's palette and style sheet are replaced. These helpers keep the builder
// instead of its result and run it again after every change of theme, for as long as the widget lives.
// (A palette colour set on a widget does not last: the application's style sheet colours every text.)

// Runs restyle now and again after every change of theme while owner lives.
void followTheme(QObject* owner, std::function<void()> restyle);

// The widget's style sheet, built from the current colours; a later call replaces the builder.
void setThemedStyleSheet(QWidget* widget, StyleSheetOf build);

// A style sheet of the given declarations that colours the widget's text; color may name a member,
// as in &AppPalette::neutral500.
void setThemedTextColor(QWidget* widget, ColorOf color, const QString& declarations = {});

// The style sheet builder a widget keeps, applied again on every change.
class ThemedStyleSheet final : public QObject {
    Q_OBJECT
public:
    static ThemedStyleSheet& of(QWidget* widget);
    void setBuilder(StyleSheetOf build);

private:
    explicit ThemedStyleSheet(QWidget* widget);
    void apply();

    QWidget* m_widget;
    StyleSheetOf m_build;
};

} // namespace tavrik::ui
