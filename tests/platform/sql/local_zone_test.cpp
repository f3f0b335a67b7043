#include "platform/sql/local_zone.h"
#include "platform/sql/value.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace tavrik;

namespace {

void useZone(const char* zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The zone of the test run comes back afterwards.
auto keepZone()
{
    const QByteArray zone = qgetenv("TZ");
    const bool set = qEnvironmentVariableIsSet("TZ");
    return qScopeGuard([zone, set] {
        if (set)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
}

qint64 stored(const QDateTime& v)
{
    return sql::integerOf(sql::toValue(v));
}

} // namespace

TEST(LocalZone, AChangeOfTheSystemZoneShowsAtTheNextValue)
{
    const auto restore = keepZone();
    const qint64 noonUtc = 1'705'320'000;

    useZone("UTC");
    EXPECT_EQ(stored(QDateTime(QDate(2024, 1, 15), QTime(12, 0))), noonUtc);
    EXPECT_EQ(sql::localDateTime(noonUtc).time(), QTime(12, 0));

    useZone("Asia/Tokyo");
    EXPECT_EQ(stored(QDateTime(QDate(2024, 1, 15), QTime(12, 0))), noonUtc - 9 * 3600);
    EXPECT_EQ(sql::localDateTime(noonUtc).time(), QTime(21, 0));
    EXPECT_EQ(sql::localDateTime(noonUtc + 60).time(), QTime(21, 1));
}

// Whatever the store learns per day, it stores what Qt itself would: on ordinary days, on the days of a
// transition (a skipped and a repeated hour included), and before 1970.
TEST(LocalZone, StoresWhatQtComputesInEveryZone)
{
    const auto restore = keepZone();
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        useZone(zone);
        std::vector<QDateTime> values;
        for (qint64 s = 1'672'531'200; s < 1'767'225'600; s += 97 * 60 + 13)
            values.push_back(QDateTime::fromSecsSinceEpoch(s));
        for (const QDate& day :
             {QDate(2024, 3, 31), QDate(2024, 10, 27), QDate(2024, 3, 10), QDate(2024, 11, 3),
              QDate(2024, 4, 7), QDate(2024, 10, 6), QDate(1969, 7, 20)}) {
            for (int minute = 0; minute < 24 * 60; minute += 15)
                values.push_back(QDateTime(day, QTime(0, 0).addSecs(minute * 60)));
        }
        // A time that a transition skips makes no valid date-time, which is stored as NULL.
        std::erase_if(values, [](const QDateTime& v) { return !v.isValid(); });
        for (const QDateTime& v : values)
            ASSERT_EQ(stored(v), v.toMSecsSinceEpoch() / 1000)
                << zone << " " << v.toString(Qt::ISODate).toStdString();
    }
}

// Naming the system's zone file in TZ changes no local time and no text made of one, and leaves a zone
// that TZ already names alone.
TEST(LocalZone, PinningTheSystemZoneKeepsEveryLocalTimeAndItsText)
{
    const auto restore = keepZone();
    auto describe = [] {
        QStringList texts;
        for (qint64 s = -86'400 * 200; s < 1'800'000'000; s += 86'400 * 37 + 3'607) {
            const QDateTime local = sql::localDateTime(s);
            texts << local.toString(Qt::ISODate) +
                         QStringLiteral(" %1 %2").arg(stored(local)).arg(local.offsetFromUtc());
        }
        return texts;
    };
    qunsetenv("TZ");
    tzset();
    const QStringList unpinned = describe();

    sql::LocalZone::pinSystemZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(describe(), unpinned);

    useZone("Asia/Tokyo");
    sql::LocalZone::pinSystemZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
}

// The C library reads a zone file named in TZ only once; a zone that notices the file changed has it read
// again, so the new zone holds everywhere within a second. A change of TZ holds at once.
TEST(LocalZone, AZoneFileNamedInTzIsReadAgainWithinASecondOfAChange)
{
    const auto restore = keepZone();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), file));
    useZone((':' + file.toLocal8Bit()).constData());
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    sql::LocalZone zone([&now] { return now; });
    const qint64 noonUtc = 1'705'320'000;
    EXPECT_EQ(zone.localDateTime(noonUtc).time(), QTime(21, 0));

    // As a system replaces its zone: a new file moved over the old.
    const QString next = dir.filePath(QStringLiteral("next"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), next));
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(file).constData()), 0);
    now += std::chrono::milliseconds(400);
    EXPECT_EQ(zone.localDateTime(noonUtc).time(), QTime(21, 0));
    now += std::chrono::milliseconds(700);
    EXPECT_EQ(zone.localDateTime(noonUtc + 60).time(), QTime(13, 1));
    EXPECT_EQ(zone.msecsSinceEpoch(QDateTime(QDate(2024, 1, 15), QTime(13, 0))), noonUtc * 1000);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(noonUtc).time(), QTime(13, 0));
    EXPECT_EQ(qgetenv("TZ"), ':' + file.toLocal8Bit());

    useZone("America/New_York");
    EXPECT_EQ(zone.localDateTime(noonUtc).time(), QTime(7, 0));
}
