#include "platform/sql/local_zone.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tavrik::sql {
namespace {

constexpr qint64 msecsPerDay = 86'400'000;
constexpr qint64 julianDayOfEpoch = 2'440'588;
// Past this many, a cache starts again rather than grow without end.
constexpr qsizetype maxEntries = 1 << 17;
constexpr auto fileCheckInterval = std::chrono::seconds(1);
constexpr const char* zoneFile = "/etc/localtime";

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

} // namespace

LocalZone& LocalZone::current()
{
    thread_local LocalZone zone;
    return zone;
}

LocalZone::LocalZone()
{
    check();
}

LocalZone::FileStamp LocalZone::stampOf(const char* path, bool followLink)
{
    struct stat info {};
    if ((followLink ? ::stat(path, &info) : ::lstat(path, &info)) != 0)
        return {};
    return {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void LocalZone::check()
{
    bool changed = false;
    const char* tz = std::getenv("TZ");
    if ((tz != nullptr) != m_tzSet || (tz && m_tz != tz)) {
        m_tzSet = tz != nullptr;
        m_tz = tz;
        changed = true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_lookedAtFile == std::chrono::steady_clock::time_point() ||
        now - m_lookedAtFile >= fileCheckInterval) {
        m_lookedAtFile = now;
        // A new zone is usually a new link; an edited or copied file shows in its own stamp.
        const FileStamp link = stampOf(zoneFile, false);
        const FileStamp file = stampOf(zoneFile, true);
        if (link != m_link || file != m_file) {
            m_link = link;
            m_file = file;
            changed = true;
        }
    }
    if (changed) {
        m_dayOffsets.clear();
        m_times.clear();
    }
}

std::optional<qint64> LocalZone::dayOffset(qint64 localDay)
{
    const auto it = m_dayOffsets.constFind(localDay);
    if (it != m_dayOffsets.cend())
        return *it;
    if (m_dayOffsets.size() >= maxEntries)
        m_dayOffsets.clear();
    const QDate date = QDate::fromJulianDay(localDay + julianDayOfEpoch);
    const QTime first(0, 0);
    const QTime last(23, 59, 59, 999);
    const QDateTime start(date, first);
    const QDateTime end(date, last);
    std::optional<qint64> offset;
    // A day whose first and last moments exist and lie the same distance from UTC has no transition.
    if (start.isValid() && end.isValid() && start.time() == first && end.time() == last) {
        const qint64 atStart = localDay * msecsPerDay - start.toMSecsSinceEpoch();
        const qint64 atEnd = localDay * msecsPerDay + last.msecsSinceStartOfDay() - end.toMSecsSinceEpoch();
        if (atStart == atEnd)
            offset = atStart;
    }
    m_dayOffsets.insert(localDay, offset);
    return offset;
}

qint64 LocalZone::msecsSinceEpoch(const QDateTime& v)
{
    if (!v.isValid() || v.timeSpec() != Qt::LocalTime)
        return v.toMSecsSinceEpoch();
    check();
    const qint64 local =
        (v.date().toJulianDay() - julianDayOfEpoch) * msecsPerDay + v.time().msecsSinceStartOfDay();
    // On the day of a transition Qt decides, with what the date-time knows of its daylight-saving time.
    if (const auto offset = dayOffset(floorDiv(local, msecsPerDay)))
        return local - *offset;
    return v.toMSecsSinceEpoch();
}

QDateTime LocalZone::localDateTime(qint64 secsSinceEpoch)
{
    check();
    auto it = m_times.constFind(secsSinceEpoch);
    if (it == m_times.cend()) {
        if (m_times.size() >= maxEntries)
            m_times.clear();
        it = m_times.insert(secsSinceEpoch, QDateTime::fromSecsSinceEpoch(secsSinceEpoch));
    }
    return *it;
}

} // namespace tavrik::sql
