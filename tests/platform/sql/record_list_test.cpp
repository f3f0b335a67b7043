/*
 * Compares RecordList, a sequence held in pieces that its copies share, with a plain vector put
 * through the same changes. The first test runs a table of edits, the second checks which pieces a
 * copy and its changed version share, and the third appends whole batches. A list built from a
 * vector has pieces of 256 records, so many sizes and places lie on or around multiples of that.
 * Sharing is checked by address, because a copied piece would hold equal values.
 */
#include "platform/sql/record_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>

using namespace tavrik;

namespace {

// Each value equals its position, so a test can tell from a value where it came from.
std::vector<int> count(int n)
{
    // Parentheses ask for n zeros; braces would take both arguments as elements.
    std::vector<int> values(size_t(n), 0);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

} // namespace

// Every change gives what the same change to a plain vector gives, across the edges of pieces, and
// leaves a copy taken before it as it was.
TEST(RecordList, ChangesReadAsAVectorsAndLeaveEarlierCopiesAlone)
{
    // One edit, made to the list and to the plain vector alike, with the number of records both
    // start from.
    struct Case {
        std::string name;
        int size;
        std::function<void(sql::RecordList<int>&, std::vector<int>&)> change;
    };
    const auto insertAt = [](size_t at, int value) {
        return [at, value](sql::RecordList<int>& list, std::vector<int>& plain) {
            list.insert(at, value);
            plain.insert(plain.begin() + std::ptrdiff_t(at), value);
        };
    };
    // The places are in rising order and all count in the list as it was before the erase. The
    // plain vector erases one at a time, so it goes from the back: taking out 0 first would move
    // the record at 255 to 254.
    const auto eraseAt = [](std::vector<size_t> places) {
        return [places](sql::RecordList<int>& list, std::vector<int>& plain) {
            list.erase(places);
            for (auto place = places.rbegin(); place != places.rend(); ++place)
                plain.erase(plain.begin() + std::ptrdiff_t(*place));
        };
    };
    const std::vector<Case> cases = {
        {"replace in the second piece", 1000,
         [](auto& list, auto& plain) {
             list.replace(300, -1);
             plain[300] = -1;
         }},
        {"insert into an empty list", 0, insertAt(0, 7)},
        {"insert at the front", 600, insertAt(0, -1)},
        {"insert at a piece's edge", 600, insertAt(256, -1)},
        {"append", 600, insertAt(600, -1)},
        {"insert until a piece splits", 300,
         [](auto& list, auto& plain) {
             // All 400 inserts land in the first piece, which begins with 256 of the 300 records
             // and would reach 656 if it never split.
             for (int n = 0; n < 400; ++n) {
                 list.insert(10, -n);
                 plain.insert(plain.begin() + 10, -n);
             }
         }},
        {"erase across pieces", 1000, eraseAt({0, 255, 256, 511, 999})},
        {"erase a whole piece", 300, eraseAt([] {
             // Places 0 to 255 are exactly the first piece; the 44 records after it must then be
             // found from position 0.
             std::vector<size_t> all(256);
             std::iota(all.begin(), all.end(), size_t(0));
             return all;
         }())},
        {"erase everything", 3, eraseAt({0, 1, 2})},
        {"append one by one past a piece", 250,
         [](auto& list, auto& plain) {
             // Starting from 250, the appends pass the 256th record early and go on to 550.
             for (int n = 0; n < 300; ++n) {
                 list.push_back(-n);
                 plain.push_back(-n);
             }
         }},
    };
    for (const Case& c : cases) {
        // The list shares its records with this copy when the change begins, so a change written
        // in place into a shared piece would show in the last check of the loop.
        const sql::RecordList<int> before(count(c.size));
        sql::RecordList<int> list = before;
        std::vector<int> plain = count(c.size);
        c.change(list, plain);

        EXPECT_EQ(list.toVector(), plain) << c.name;
        EXPECT_EQ(list.size(), plain.size()) << c.name;
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), plain) << c.name << ": walked";
        // 97 has no factor in common with 256, so the samples fall at different offsets within the
        // pieces.
        for (size_t i = 0; i < plain.size(); i += 97)
            EXPECT_EQ(list[i], plain[i]) << c.name << " at " << i;
        // "erase everything" leaves no last record to ask for.
        if (!plain.empty()) {
            EXPECT_EQ(list.back(), plain.back()) << c.name;
            EXPECT_EQ(*(list.end() - 1), plain.back()) << c.name;
        }
        EXPECT_EQ(before.toVector(), count(c.size)) << c.name << ": the copy before changed";
    }
}

// Copies share their records, and a change copies only the piece it falls in.
TEST(RecordList, ACopyAndItsChangedCopyShareTheUntouchedPieces)
{
    const sql::RecordList<int> before(count(1000));
    sql::RecordList<int> after = before;
    EXPECT_EQ(&before[0], &after[0]);

    // Position 600 lies in the piece from 512 to 767, so the records at 0 and 999 keep their
    // addresses.
    after.replace(600, -1);
    EXPECT_EQ(&before[0], &after[0]);
    EXPECT_EQ(&before[999], &after[999]);
    EXPECT_NE(&before[600], &after[600]);
    // placeOf goes by address: the changed list holds a record of its own at 600 and does not know
    // the old one.
    EXPECT_EQ(before.placeOf(&before[600]), std::optional<size_t>(600));
    EXPECT_EQ(after.placeOf(&before[600]), std::nullopt);

    size_t movedPieces = 0;
    after.forEachPieceMovedFrom(before, [&](const int* from, const int* to, size_t count) {
        ++movedPieces;
        EXPECT_EQ(from, &before[512]);
        EXPECT_EQ(to, &after[512]);
        EXPECT_EQ(count, 256u);
    });
    EXPECT_EQ(movedPieces, 1u);
}

// Batches read one after another are held where they were built, and a later change still copies only
// the piece it falls in.
TEST(RecordList, AppendedBatchesKeepTheirRecordsWhereTheyWereBuilt)
{
    sql::RecordList<int> list;
    std::vector<int> plain;
    for (const int size : {300, 0, 1, 512, 700, 40}) {
        std::vector<int> batch(size_t(size), 0);
        // Numbering goes on from the records so far, so value and position agree across batches.
        std::iota(batch.begin(), batch.end(), int(plain.size()));
        plain.insert(plain.end(), batch.begin(), batch.end());
        // Taken before the move, as the batch must not be read after it.
        const int* built = batch.data();
        // Batches of 1 to 512 must keep their storage. The empty one has no last record, and the
        // one of 700 is checked by content alone.
        const bool whole = size > 0 && size <= 512;
        list.append(std::move(batch));
        if (whole)
            EXPECT_EQ(&list.back(), built + size - 1) << "a batch of " << size;
    }
    EXPECT_EQ(list.toVector(), plain);
    EXPECT_EQ(list.size(), plain.size());
    EXPECT_EQ(list[1000], 1000);

    const sql::RecordList<int> before = list;
    // The batches before the one of 700 hold 813 records, so 1000 falls within it, while 5 falls
    // in the first batch.
    list.replace(1000, -1);
    list.insert(5, -2);
    EXPECT_EQ(before.toVector(), plain);
    // The insert at 5 moved every later record up by one: the old last position, 1552, is now
    // 1553, at the same address.
    EXPECT_EQ(&before[plain.size() - 1], &list[plain.size()]) << "the last piece is still shared";
}
