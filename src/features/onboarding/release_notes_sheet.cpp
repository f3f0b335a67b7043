/*
 * Builds the content of the release notes sheet, opens it and turns its closing into a finished
 * future. The text view is measured for a given width before the sheet exists, so a short text
 * gets a low sheet and a long one scrolls inside. Texts, colours and sizes are taken once, at
 * opening. The button does not finish the future itself: it closes the sheet, whose closed signal
 * does.
 */
#include "features/onboarding/release_notes_sheet.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/tinted_icon.h"
#include "features/shared/bottom_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tavrik::ui {

namespace {

constexpr int maxSheetWidth = 640;
constexpr int sideMargin = 24;

// The server's text as it is, never as markup, with a line height of 1.5 and no taller than a share
// of the window (it scrolls beyond that).
QTextEdit* notesView(const QString& notes, int width, int maxHeight, QWidget* parent)
{
    auto* view = new QTextEdit(parent);
    view->setObjectName(QStringLiteral("releaseNotesText"));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; font-size: 13.5px; }"));
    // The style sheet's font reaches the document on polish; measure with it.
    view->ensurePolished();
    // Set before the line height, which has to be merged into the paragraphs this call creates.
    view->setPlainText(notes);
    QTextCursor all(view->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(lines);
    // Without the document's own margin the text lines up with the heading and the measured width
    // is all text.
    view->document()->setDocumentMargin(0);
    // The width must be set before the height is read, because the line wrapping decides how tall
    // the document is.
    view->document()->setTextWidth(width);
    const int height = int(std::ceil(view->document()->size().height())) + 2;
    // In a window 800 high the limit is 400: a text of 300 gives a view of 302, and one of 900 is
    // held at 400 and scrolls.
    view->setFixedHeight(std::min(height, maxHeight));
    return view;
}

} // namespace

QFuture<void> showReleaseNotesSheet(QWidget* parent, Localization& localization, const QString& version,
                                    const QString& notes)
{
    const AppLocalizations& l10n = localization.l10n();
    const AppPalette& c = AppColors::current();
    // The parent is used at once, so it must not be null.
    QWidget* window = parent->window();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("releaseNotesSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(sideMargin, 8, sideMargin, 20);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(content);
    icon->setPixmap(tintedIcon(QStringLiteral(":/assets/icons/new_release.svg"), c.accent700, 20,
                               window->devicePixelRatioF()));
    auto* title = new QLabel(l10n.whatsNew(version), content);
    title->setObjectName(QStringLiteral("releaseNotesTitle"));
    // The version text becomes part of the title, so it too is kept from being read as markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);
    // Must agree with the column's side margins. A window 1000 wide gives 640 - 48 = 592 for the
    // text, and one 400 wide gives 352.
    const int textWidth = std::min(window->width(), maxSheetWidth) - 2 * sideMargin;
    column->addWidget(notesView(notes, textWidth, window->height() / 2, content));
    auto* close = new QPushButton(l10n.close(), content);
    close->setObjectName(QStringLiteral("filledButton"));
    column->addWidget(close, 0, Qt::AlignTrailing);

    auto* sheet = new BottomSheet(parent, content);
    QObject::connect(close, &QPushButton::clicked, sheet, &BottomSheet::closeSheet);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The lambda shares ownership of the promise, which therefore outlives this function. It is
    // connected before open(), so no closing can be missed.
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise] { promise->finish(); });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
