#include "generated_text.h"
#include "sync_test_data.h"

#include "data/sync/pull_reader.h"
#include "data/sync/sync_types.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

struct ReadAnswer {
    std::vector<sync::PulledBatch> batches;
    sync::PulledSummary summary;
};

ReadAnswer readAnswer(const std::string& text)
{
    QByteArray bytes = QByteArray::fromStdString(text);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ReadAnswer read;
    read.summary = sync::readPulled(device, [&](sync::PulledBatch& batch) { read.batches.push_back(batch); });
    return read;
}

Json tagRow(int n)
{
    Json row = test::syncedRow(("tag-" + std::to_string(n)).c_str());
    row["name"] = "tag " + std::to_string(n);
    row["unknown"] = {{"nested", Json::array({1, 2, 3})}};
    return row;
}

} // namespace

// Rows reach the store a batch at a time, in the answer's order, each row with only the keys its entity
// reads; lists and keys the client does not read are never handed on.
TEST(PullReader, RowsAreHandedOnInBatchesOfTheKeysTheirEntityReads)
{
    Json answer = test::emptyPullAnswer(7);
    answer["widgets"] = Json::array({Json{{"id", "w1"}}});
    for (int n = 0; n < 1300; ++n)
        answer["tag"].push_back(tagRow(n));
    answer["note"] = nullptr;
    answer["task"].push_back(42);

    const ReadAnswer read = readAnswer(answer.dump());

    std::vector<std::pair<std::string, size_t>> batches;
    for (const auto& batch : read.batches)
        batches.emplace_back(batch.key, batch.firstIndex);
    EXPECT_EQ(batches, (std::vector<std::pair<std::string, size_t>>{
                           {"tag", 0}, {"tag", 512}, {"tag", 1024}, {"task", 0}}));
    EXPECT_EQ(read.batches[2].rows.size(), 276u);
    Json expected = tagRow(1299);
    expected.erase("unknown");
    EXPECT_EQ(read.batches[2].rows.back(), expected);
    EXPECT_EQ(read.batches[3].rows, std::vector<Json>{Json()}) << "a row that is not an object";
    EXPECT_EQ(read.summary.lists,
              (std::vector<std::string>{"tasklist", "tag", "task", "archiveentry", "deleted"}));
    EXPECT_EQ(read.summary.values, Json({{"seq", 7}}));
}

// Rows of long texts come a few at a time, so that a batch never holds more than a few megabytes of them.
TEST(PullReader, BatchesOfLongRowsStayFew)
{
    Json answer = test::emptyPullAnswer(7);
    for (int n = 0; n < 12; ++n) {
        Json row = tagRow(n);
        row["name"] = std::string(1024 * 1024, 'n');
        answer["tag"].push_back(row);
    }
    const ReadAnswer read = readAnswer(answer.dump());
    ASSERT_GT(read.batches.size(), 2u);
    for (const auto& batch : read.batches)
        EXPECT_LE(batch.rows.size(), 4u);
}

TEST(PullReader, AnAnswerWithoutTheShapeOfOneIsRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "malformed sync answer: not a JSON object"},
        {R"({"tag": {}})", "malformed sync answer: \"tag\" is not a list"},
        {R"({"tag": true})", "malformed sync answer: \"tag\" is not a list"},
        {R"({"tag": [{"id": "x"},)",
         "malformed sync answer: malformed JSON at byte 21: a value was expected"},
        {R"({"seq": 1} x)", "malformed sync answer: malformed JSON at byte 11: text follows the value"},
    };
    for (const auto& [text, reason] : cases) {
        try {
            readAnswer(text);
            ADD_FAILURE() << text;
        } catch (const sync::SyncFormatError& error) {
            EXPECT_EQ(std::string(error.what()), reason) << text;
        }
    }
}

// Megabytes of small objects under a key the client does not read, and a text far past the longest a row
// may hold, build nothing of themselves.
TEST(PullReader, WhatTheClientDoesNotReadIsNeverBuilt)
{
    constexpr qint64 huge = 64 * 1024 * 1024;
    // A known key's value is built up to the longest text a row may hold before it is given up.
    constexpr size_t heapAllowed = 16 * 1024 * 1024;
    const std::string rows = R"({"tasklist":[],"note":[],"task":[],"archiveentry":[],"deleted":[],"seq":3,)";
    for (const bool knownKey : {false, true}) {
        SCOPED_TRACE(knownKey ? "a tag's name" : "a list the client does not know");
        const size_t before = test::heapInUse();
        test::GeneratedText text(rows + (knownKey ? R"("tag":[{"id":"t1","name":")" : R"("widgets":[{})"),
                                 knownKey ? "x" : ",{}", knownKey ? huge : huge / 3,
                                 knownKey ? R"("}]})" : R"(],"tag":[]})");
        std::vector<Json> tags;
        const sync::PulledSummary summary = sync::readPulled(text, [&](sync::PulledBatch& batch) {
            tags.insert(tags.end(), batch.rows.begin(), batch.rows.end());
        });
        EXPECT_LT(text.mostHeapInUse(), before + heapAllowed);
        EXPECT_EQ(summary.values, Json({{"seq", 3}}));
        if (knownKey)
            EXPECT_EQ(tags, std::vector<Json>({Json{{"id", "t1"}, {"name", Json::binary({})}}}));
        else
            EXPECT_TRUE(tags.empty());
    }
}
