#include "platform/sql/local_zone.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

namespace tavrik::sql {
namespace {

constexpr qint64 msecsPerDay = 86'400'000;
constexpr qint64 julianDayOfEpoch = 2'440'588;
// Past this many, a cache starts again rather than grow without end.
constexpr qsizetype maxEntries = 1 << 17;
constexpr auto fileCheckInterval = std::chrono::seconds(1);
constexpr const char* systemZoneFile = "/etc/localtime";

// The zone file that TZ names by its path (":/path" or "/path"), if it names one.
std::optional<QByteArray> fileNamedBy(const char* tz)
{
    if (tz && *tz == ':')
        ++tz;
    if (tz && *tz == '/')
        return QByteArray(tz);
    return std::nullopt;
}

// The C library reads a zone file named in TZ once, and again only when TZ's text changes: naming the
// same file another way and then as before makes it read the file again.
void rereadZoneFile(const QByteArray& tz, const QByteArray& file)
{
    ::setenv("TZ", ("/." + file).constData(), 1);
    ::tzset();
    ::setenv("TZ", tz.constData(), 1);
    ::tzset();
}

// The file is looked at once a second: the kernel's coarse clock, read without asking the hardware, is
// precise enough for that and cheaper at every value.
std::chrono::steady_clock::time_point coarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

} // namespace

LocalZone& LocalZone::current()
{
    thread_local LocalZone zone(coarseNow);
    return zone;
}

void LocalZone::pinSystemZone()
{
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", (':' + QByteArray(systemZoneFile)).constData(), 0);
        ::tzset();
    }
}

LocalZone::LocalZone(Clock clock)
    : m_clock(std::move(clock))
    , m_zoneFile(systemZoneFile)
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
        const std::optional<QByteArray> named = fileNamedBy(tz);
        m_tzNamesFile = named.has_value();
        m_zoneFile = named.value_or(systemZoneFile);
        // Another file may be named now: its stamp is taken at once.
        m_lookedAtFile.reset();
        changed = true;
    }
    const auto now = m_clock();
    if (!m_lookedAtFile || now - *m_lookedAtFile >= fileCheckInterval) {
        const bool lookedBefore = m_lookedAtFile.has_value();
        m_lookedAtFile = now;
        // A new zone is usually a new link; an edited or copied file shows in its own stamp.
        const FileStamp link = stampOf(m_zoneFile.constData(), false);
        const FileStamp file = stampOf(m_zoneFile.constData(), true);
        if (link != m_link || file != m_file) {
            m_link = link;
            m_file = file;
            changed = true;
            // Only a zone file named in TZ is left unchecked by the C library; without TZ it looks itself.
            if (lookedBefore && m_tzNamesFile)
                rereadZoneFile(m_tz, m_zoneFile);
        }
    }
    if (changed) {
        m_lastDay.reset();
        m_dayOffsets.clear();
        m_times.clear();
    }
}

std::optional<qint64> LocalZone::dayOffset(qint64 localDay)
{
    if (m_lastDay && m_lastDay->day == localDay)
        return m_lastDay->offset;
    const auto it = m_dayOffsets.constFind(localDay);
    if (it != m_dayOffsets.cend()) {
        m_lastDay = {localDay, *it};
        return *it;
    }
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
    m_lastDay = {localDay, offset};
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
