/*
 * Builds a bottom sheet of choice rows and reports the outcome through a future. A clicked row
 * stores its value in the shared chosen slot and closes the sheet; the sheet's closed signal then
 * publishes whatever the slot holds. Dismissal takes the same path with the slot still empty, so
 * both endings finish the future in one place.
 */
#include "features/shared/choice_sheet.h"

#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/button_text.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

namespace {

constexpr int choiceIconSize = 22;

QPushButton* choiceRow(const SheetChoice& choice, QWidget* parent)
{
    const AppPalette& c = AppColors::current();
    auto* row = new QPushButton(parent);
    row->setObjectName(QStringLiteral("sheetChoice"));
    // Keeps the choice's value on the row itself, apart from the displayed text.
    row->setProperty("value", choice.value);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setText(buttonText(choice.text));
    if (!choice.iconPath.isEmpty()) {
        // Rendered for the parent's pixel ratio, so the icon is drawn with enough pixels on a
        // scaled display.
        row->setIcon(
            QIcon(tintedIcon(choice.iconPath, c.neutral700, choiceIconSize, parent->devicePixelRatioF())));
        row->setIconSize(QSize(choiceIconSize, choiceIconSize));
    }
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 12px 20px;"
                                      " font-size: 14px; color: %1; background: transparent; }"
                                      "QPushButton:hover, QPushButton:focus { background: %2; }")
                           .arg(c.text.name(), c.fill.name()));
    return row;
}

} // namespace

QFuture<std::optional<QString>> showChoiceSheet(QWidget* parent, const QString& header,
                                                const std::vector<SheetChoice>& choices)
{
    // QPromise cannot be copied, so the closed handler shares it by pointer, which also keeps it
    // alive after this function returns. Destroying an unfinished promise cancels its future.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto chosen = std::make_shared<std::optional<QString>>();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("choiceSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, content);
        title->setObjectName(QStringLiteral("choiceSheetHeader"));
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; padding: 8px 20px;"));
        column->addWidget(title);
    }
    // Created before the rows because their click handlers capture it and use it as their context
    // object.
    auto* sheet = new BottomSheet(parent, content);
    for (const SheetChoice& choice : choices) {
        QPushButton* row = choiceRow(choice, content);
        column->addWidget(row);
        // The value is copied into the handler, since the caller's choices may be gone by the time
        // of the click. It must be stored before closeSheet(), as the closed handler reads it.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, chosen, value = choice.value] {
            *chosen = value;
            sheet->closeSheet();
        });
    }
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise, chosen] {
        promise->addResult(*chosen);
        promise->finish();
    });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
