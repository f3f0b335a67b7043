/*
 * Styles widgets from the current palette, at once and again on each ThemeChanges::changed. A
 * style sheet builder passes through the free functions to the one ThemedStyleSheet kept as the
 * widget's child, whose apply() rebuilds the text each time.
 */
#include "core/theme/themed_look.h"

#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"

#include <QWidget>

namespace tavrik::ui {

void followTheme(QObject* owner, std::function<void()> restyle)
{
    restyle();
    // The owner is the connection's context, so Qt drops the callback when the owner is destroyed.
    // restyle is moved only after its first run.
    QObject::connect(&ThemeChanges::instance(), &ThemeChanges::changed, owner, std::move(restyle));
}

void setThemedStyleSheet(QWidget* widget, StyleSheetOf build)
{
    ThemedStyleSheet::of(widget).setBuilder(std::move(build));
}

void setThemedTextColor(QWidget* widget, ColorOf color, const QString& declarations)
{
    setThemedStyleSheet(widget, [color = std::move(color), declarations](const AppPalette& colors) {
        return declarations + QStringLiteral(" color: %1;").arg(color(colors).name());
    });
}

ThemedStyleSheet& ThemedStyleSheet::of(QWidget* widget)
{
    // Direct children only: a deeper search could return the sheet of a nested widget.
    if (auto* sheet = widget->findChild<ThemedStyleSheet*>(QString(), Qt::FindDirectChildrenOnly))
        return *sheet;
    return *new ThemedStyleSheet(widget);
}

ThemedStyleSheet::ThemedStyleSheet(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &ThemedStyleSheet::apply);
}

void ThemedStyleSheet::setBuilder(StyleSheetOf build)
{
    m_build = std::move(build);
    apply();
}

void ThemedStyleSheet::apply()
{
    const QString sheet = m_build(AppColors::current());
    // Setting a style sheet polishes the widget and its children again, even when nothing changed.
    if (sheet != m_widget->styleSheet())
        m_widget->setStyleSheet(sheet);
}

} // namespace tavrik::ui
