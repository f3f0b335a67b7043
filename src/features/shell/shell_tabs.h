#pragma once

#include "data/domain/settings_values.h"

#include <QString>
#include <QStringList>

namespace tavrik::ui {

// The frame goes wide (navigation rail) above this width; the width itself is narrow.
constexpr int wideFrameAbove = 760;

inline bool isWideFrame(int width)
{
    return width > wideFrameAbove;
}

namespace tabs {
inline const QString today = QStringLiteral("today");
inline const QString lists = QStringLiteral("lists");
inline const QString meetings = QStringLiteral("meetings");
inline const QString projects = QStringLiteral("projects");
inline const QString calendar = QStringLiteral("calendar");
} // namespace tabs

// The keys of the frame's tabs in their order, for the window's width class and the home layout.
QStringList shellTabKeys(bool wide, domain::HomeLayout layout);

// The position of the kept key among the tabs, else 0 (Today).
int selectedTabIndex(const QStringList& keys, const QString& keptKey);

} // namespace tavrik::ui
