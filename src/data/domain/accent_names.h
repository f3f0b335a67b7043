#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tavrik::domain {

// The seven accents of the colour palettes, in order; the first is the default.
const QStringList& accentNames();

// The name of the accent so named, else the first accent's ("indigo"). Normalises stored or chosen names.
QString accentByName(const std::optional<QString>& name);

} // namespace tavrik::domain
