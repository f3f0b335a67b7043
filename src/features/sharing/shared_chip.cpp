#include "features/sharing/shared_chip.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/people/people_shapes.h"
#include "features/shared/icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavrik::ui {

namespace {

// The gap kept before the chip on its leading side.
constexpr int leadingGap = 6;

} // namespace

SharedChip::SharedChip(Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
    , m_icon(new QLabel)
    , m_text(new QLabel)
{
    setObjectName(QStringLiteral("sharedChip"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(leadingGap, 0, 0, 0);
    auto* chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("sharedChipBody"));
    chip->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(chip);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(6, 2, 8, 2);
    row->setSpacing(4);
    m_icon->setParent(chip);
    m_text->setParent(chip);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setObjectName(QStringLiteral("sharedChipText"));
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    setThemedStyleSheet(chip, [](const AppPalette& colors) {
        return QStringLiteral("#sharedChipBody { background: %1; border-radius: 8px; }"
                              "#sharedChipText { color: %2; font-size: 11px; font-weight: 600; }")
            .arg(colors.accent100.name(), colors.accent700.name());
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&localization, &Localization::changed, this, &SharedChip::refresh);
}

bool SharedChip::shownFor(const std::optional<QString>& sharedRole)
{
    return sharedRole == QStringLiteral("editor") || sharedRole == QStringLiteral("viewer");
}

void SharedChip::setShare(const QString& ownerName, const QString& role)
{
    m_owner = ownerName;
    m_role = role;
    refresh();
}

QString SharedChip::text() const
{
    return m_text->text();
}

void SharedChip::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const bool viewer = m_role == u"viewer";
    m_icon->setPixmap(shapePixmap(viewer ? peopleShape::eye : peopleShape::people, AppColors::accent700(), 13,
                                  devicePixelRatioF()));
    m_text->setText(l10n.homeSharedBy(m_owner, viewer ? l10n.homeRoleViewer() : l10n.homeRoleEditor()));
}

} // namespace tavrik::ui
