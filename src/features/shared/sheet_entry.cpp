/*
 * Supplies the pieces of a task sheet: a head, clickable entries and the scrolled column that can
 * hold them. SheetEntry is a push button that leaves its own text and icon unset and shows child
 * labels instead; its constructor builds and styles them, then setEntry fills them, as it does for
 * later changes. SheetEntry and SheetColumn both take their size hint from an inner layout.
 */
#include "features/shared/sheet_entry.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {
constexpr int sheetEntryIconSize = 22;
} // namespace

SheetEntry::SheetEntry(const QIcon& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QPushButton(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    // The style rules below select by this object name, so a different name would lose the hover
    // and focus background.
    setObjectName(QStringLiteral("sheetEntry"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    const AppPalette& c = AppColors::current();
    setStyleSheet(QStringLiteral("QPushButton#sheetEntry { border: none; background: transparent; }"
                                 "QPushButton#sheetEntry:hover, QPushButton#sheetEntry:focus {"
                                 " background: %1; }")
                      .arg(c.fill.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(16);
    m_icon->setFixedSize(sheetEntryIconSize, sheetEntryIconSize);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel* label : {m_title, m_subtitle}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // Mouse events pass through the labels, so a press on the text reaches the button itself.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    m_title->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(c.text.name()));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(c.neutral500.name()));
    row->addLayout(texts, 1);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    setEntry(icon, title, subtitle);
}

void SheetEntry::setEntry(const QIcon& icon, const QString& title, const QString& subtitle)
{
    m_icon->setPixmap(icon.pixmap(sheetEntryIconSize, sheetEntryIconSize));
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleName(title);
    // New text can change the height, so the surrounding layout is told to ask for the size hint
    // again.
    updateGeometry();
}

void SheetEntry::setTextColor(const QColor& color)
{
    // This replaces the label's whole style sheet, so the font size has to be repeated. A later
    // setEntry keeps the colour, as it changes only the contents.
    m_title->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(color.name()));
}

QString SheetEntry::title() const
{
    return m_title->text();
}

QString SheetEntry::subtitle() const
{
    // isVisibleTo ignores whether the entry itself is on screen, so the subtitle can be read
    // before the sheet is shown.
    return m_subtitle->isVisibleTo(this) ? m_subtitle->text() : QString();
}

QSize SheetEntry::sizeHint() const
{
    // The button's own hint would measure its unused text and icon, so the layout's hint is used.
    return layout()->sizeHint();
}

QWidget* sheetHead(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* head = new QWidget(parent);
    head->setObjectName(QStringLiteral("sheetHead"));
    auto* layout = new QVBoxLayout(head);
    // The sides have no margin here so that the divider spans the full width; the two labels bring
    // their own 20 pixels.
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);
    auto* titleLabel = new BidiText(title, head);
    titleLabel->setObjectName(QStringLiteral("sheetHeadTitle"));
    titleLabel->setMaxLines(2);
    titleLabel->setContentsMargins(20, 4, 20, 0);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    layout->addWidget(titleLabel);
    auto* subtitleLabel = new QLabel(subtitle, head);
    subtitleLabel->setObjectName(QStringLiteral("sheetHeadSubtitle"));
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setContentsMargins(20, 0, 20, 8);
    setThemedStyleSheet(subtitleLabel, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    layout->addWidget(subtitleLabel);
    auto* divider = new QFrame(head);
    divider->setFixedHeight(1);
    setThemedStyleSheet(divider, [](const AppPalette& colors) {
        return QStringLiteral("background: %1;").arg(colors.divider.name());
    });
    layout->addWidget(divider);
    return head;
}

SheetColumn::SheetColumn(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so its text wraps instead of running off to the
    // side.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    // setWidget takes ownership of the column and turns its autoFillBackground on. The layout must
    // therefore be installed before this call, and the fill can be cleared only after it.
    setWidget(column);
    // The sheet's surface shows through in both brightnesses.
    viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
}

QSize SheetColumn::sizeHint() const
{
    // The frame counts at top and bottom; with NoFrame its width is 0, so the hint equals the
    // content's.
    return widget()->layout()->sizeHint() + QSize(0, 2 * frameWidth());
}

} // namespace tavrik::ui
