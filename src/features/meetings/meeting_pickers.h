#pragma once

#include "features/meetings/meeting_filters.h"

#include <QDate>
#include <QFuture>
#include <QTime>

#include <functional>
#include <optional>

class QWidget;

namespace tavrik::ui {

class Localization;

// The pickers the meeting views ask; each gives nothing when dismissed. Tests answer them directly.
struct MeetingPickers {
    std::function<QFuture<std::optional<QDate>>(QWidget* parent, QDate initial, QDate first, QDate last)>
        date;
    std::function<QFuture<std::optional<QTime>>(QWidget* parent, QTime initial)> time;
    std::function<QFuture<std::optional<DayRange>>(QWidget* parent, DayRange initial, QDate first,
                                                   QDate last)>
        range;

    // The application's dialogs, in the interface language.
    static MeetingPickers dialogs(Localization& localization);
};

} // namespace tavrik::ui
