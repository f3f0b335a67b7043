#include "features/settings/code_box.h"

#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/icons.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tavrik::ui {

CodeBox::CodeBox(QWidget* parent)
    : QFrame(parent)
    , m_code(new QLabel(this))
    , m_copy(new QToolButton(this))
{
    setObjectName(QStringLiteral("codeBox"));
    setLayoutDirection(Qt::LeftToRight);
    setThemedStyleSheet(this, [](const AppPalette& colors) {
        return QStringLiteral("QFrame#codeBox { background: %1; border-radius: 10px; }")
            .arg(colors.fill.name());
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 6, 10);
    m_code->setTextFormat(Qt::PlainText);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_code->setWordWrap(true);
    m_code->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    if (!QFontInfo(mono).fixedPitch())
        mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    m_code->setFont(mono);
    layout->addWidget(m_code, 1);
    followTheme(m_copy, [this] { m_copy->setIcon(makeIcon(Icon::copy, AppColors::neutral700())); });
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_copy, 0, Qt::AlignTop);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_code->text());
        emit copied();
    });
}

void CodeBox::setCode(const QString& code)
{
    m_code->setText(code);
}

QString CodeBox::code() const
{
    return m_code->text();
}

void CodeBox::setCopyTooltip(const QString& tooltip)
{
    m_copy->setToolTip(tooltip);
    m_copy->setAccessibleName(tooltip);
}

} // namespace tavrik::ui
