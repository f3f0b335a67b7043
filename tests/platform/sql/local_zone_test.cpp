#include "platform/sql/value.h"

#include <QScopeGuard>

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
