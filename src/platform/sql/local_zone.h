#pragma once

#include <QDateTime>
#include <QHash>

#include <chrono>
#include <functional>

namespace tavrik::sql {

// Conversions between instants and the system's local time for the values of the store. Qt asks the C
// library for every local date-time it makes or reads, and without TZ the C library checks the zone
// file each time; so each thread keeps what it learnt per local day and per instant, and drops it when
// the zone changes: at once when TZ changes, within a second when the zone file does.
class LocalZone {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The zone of the calling thread.
    static LocalZone& current();
    // Where TZ is unset, names the system's zone file in it, which the C library then reads once rather
    // than checking it at every local time; a change of the file is passed on to the C library by the
    // zones that notice it. To be called first thing in main, before any thread starts.
    static void pinSystemZone();

    explicit LocalZone(Clock clock);

    // The instant's milliseconds since the epoch, as QDateTime::toMSecsSinceEpoch gives them.
    qint64 msecsSinceEpoch(const QDateTime& v);
    // The instant as a local date-time.
    QDateTime localDateTime(qint64 secsSinceEpoch);

private:
    struct FileStamp {
        qint64 device = -1;
        qint64 inode = -1;
        qint64 size = -1;
        qint64 modified = -1;
        bool operator==(const FileStamp&) const = default;
    };

    // Drops what was learnt when the zone has changed since the last look.
    void check();
    static FileStamp stampOf(const char* path, bool followLink);
    // The offset from UTC in milliseconds that holds through the whole local day, or none for a day of
    // a transition.
    std::optional<qint64> dayOffset(qint64 localDay);

    Clock m_clock;
    QByteArray m_tz;
    bool m_tzSet = false;
    bool m_tzNamesFile = false;
    QByteArray m_zoneFile;
    FileStamp m_link;
    FileStamp m_file;
    std::optional<std::chrono::steady_clock::time_point> m_lookedAtFile;
    // The day asked last, before the table of days: a bulk write asks for the same day row after row.
    struct DayOffset {
        qint64 day;
        std::optional<qint64> offset;
    };
    std::optional<DayOffset> m_lastDay;
    QHash<qint64, std::optional<qint64>> m_dayOffsets;
    QHash<qint64, QDateTime> m_times;
};

} // namespace tavrik::sql
