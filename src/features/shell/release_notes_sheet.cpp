/*
 * Shows the notes of a version in a frameless dialog along the bottom edge of its owner's window.
 * The constructor builds the content, and showEvent() sets size and position, because both depend
 * on the owner's geometry at that moment. showReleaseNotesSheet() opens the dialog without
 * blocking and returns a future that finishes when it closes.
 */
#include "features/shell/release_notes_sheet.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrik::ui {

ReleaseNotesSheet::ReleaseNotesSheet(Localization& localization, const QString& version, const QString& notes,
                                     QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    const AppLocalizations& l10n = localization.l10n();
    const AppPalette& c = AppColors::current();
    setObjectName(QStringLiteral("releaseNotesSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(this);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on a scaled display.
    icon->setPixmap(
        tintedIcon(QStringLiteral(":/assets/icons/new_release.svg"), c.accent700, 20, devicePixelRatioF()));
    auto* title = new QLabel(l10n.whatsNew(version), this);
    title->setObjectName(QStringLiteral("releaseNotesTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    auto* text = new QLabel(notes, this);
    text->setObjectName(QStringLiteral("releaseNotesText"));
    // The server's text is shown as it is, never as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("font-size: 13.5px;"));
    column->addWidget(text);
    auto* close = new QPushButton(l10n.close(), this);
    close->setObjectName(QStringLiteral("filledButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close, 0, Qt::AlignTrailing);
}

void ReleaseNotesSheet::showEvent(QShowEvent* event)
{
    // The base class may position the dialog itself, so it runs first and the placement below has
    // the last word.
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->geometry();
        // The sheet takes the window's width up to 640. For a 1024 by 720 window at (100, 100),
        // the centre is x = 611 and the bottom 819, so a sheet 300 high goes to (611 - 320, 819 -
        // 300) = (291, 519).
        const int width = std::min(area.width(), 640);
        resize(width, sizeHint().height());
        move(area.center().x() - width / 2, area.bottom() - height());
    }
}

QFuture<void> showReleaseNotesSheet(QWidget* parent, Localization& localization, const QString& version,
                                    const QString& notes)
{
    auto* sheet = new ReleaseNotesSheet(localization, version, notes, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // finished comes with the Close button and with Escape, so the future ends either way.
    QObject::connect(sheet, &QDialog::finished, sheet, [promise](int) { promise->finish(); });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
