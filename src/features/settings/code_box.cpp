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

namespace {

// Consolas where it is installed, else the system's monospace font: named by the family the font engine
// really found, since a style sheet carries no hint to fall back on.
QString monospaceFamily()
{
    const QString consolas = QStringLiteral("Consolas");
    if (QFontInfo(QFont(consolas)).family() == consolas)
        return consolas;
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

} // namespace

CodeBox::CodeBox(int pixelSize, QWidget* parent)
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
    // Its own style sheet: the theme's family for every widget would win over a font set in code.
    m_code->setStyleSheet(
        QStringLiteral("font-family: \"%1\"; font-size: %2px;").arg(monospaceFamily()).arg(pixelSize));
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
