#include "platform/sql/changes.h"
#include "platform/sql/connection.h"
#include "platform/sql/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

const sql::TableInfo& notesTable()
{
    static const sql::TableInfo table{
        QStringLiteral("notes"),
        {{QStringLiteral("id"), QStringLiteral("id"), false, true, QStringLiteral("\"id\" TEXT NOT NULL")},
         {QStringLiteral("title"), QStringLiteral("title"), false, true,
          QStringLiteral("\"title\" TEXT NOT NULL")},
         {QStringLiteral("body"), QStringLiteral("body"), true, false, QStringLiteral("\"body\" TEXT NULL")},
         {QStringLiteral("size"), QStringLiteral("size"), true, false,
          QStringLiteral("\"size\" INTEGER NULL")}},
        QStringLiteral("id"),
    };
    return table;
}

class WriteValues : public testing::Test {
protected:
    WriteValues()
        : db(sql::Connection::open(dir.filePath("t.db")))
    {
        db->exec(notesTable().createStatement());
    }

    void insert(const QString& id, const sql::ColumnMap& columns,
                sql::InsertMode mode = sql::InsertMode::Insert)
    {
        sql::ColumnMap all{{QStringLiteral("id"), id}};
        all.insert(all.end(), columns.begin(), columns.end());
        sql::insertColumns(*db, notesTable(), all, mode, QStringLiteral("a note"));
    }
    // The stored type and bytes of a column, as SQLite itself reports them.
    std::pair<QString, QString> stored(const QString& id, const char* column)
    {
        const auto row = db->selectOne(
            QStringLiteral("SELECT typeof(%1), hex(%1) FROM notes WHERE id = ?").arg(column), {id});
        return {row->text(0), row->text(1)};
    }

    QTemporaryDir dir;
    std::unique_ptr<sql::Connection> db;
};

} // namespace

// Texts are stored as their UTF-8 bytes, whatever they hold, however long and however many share one
// statement: an empty text stays text, and a lone surrogate is stored as Qt's own conversion gives it.
TEST_F(WriteValues, TextsAreStoredAsTheirExactUtf8)
{
    const std::vector<QString> texts{
        QString(),
        QStringLiteral(""),
        QStringLiteral("plain"),
        QStringLiteral("Grüße, €5 — 東京 😀"),
        QString(QChar(0xD83D)) + QStringLiteral("x"),
        QStringLiteral("ends high ") + QChar(0xD83D),
        QString(300, QChar(0x20AC)),
        // Larger than the statement keeps between uses: the next write binds into a new buffer.
        QString(40'000, QChar(0x0631)),
        QStringLiteral("after a large one"),
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString id = QStringLiteral("n%1").arg(i);
        // The title and the body share a statement, so each text lands right after the other.
        insert(id, {{QStringLiteral("title"), texts[i]},
                    {QStringLiteral("body"), texts[(i + 3) % texts.size()]}});
        for (const auto& [column, text] :
             {std::pair{"title", texts[i]}, {"body", texts[(i + 3) % texts.size()]}}) {
            const auto [type, hex] = stored(id, column);
            EXPECT_EQ(type, QStringLiteral("text")) << i << column;
            EXPECT_EQ(hex, QString::fromLatin1(text.toUtf8().toHex().toUpper())) << i << column;
        }
    }
}

// A text that repeats the row before's in its column is read as that one, held once; whatever else a
// row holds is read as it is, also a text that only begins like the one before, an empty one, or NULL.
TEST_F(WriteValues, ATextRepeatedFromTheRowBeforeIsHeldOnce)
{
    const std::vector<std::pair<QString, sql::Value>> titlesAndBodies{
        {QStringLiteral("same"), QStringLiteral("list")},   {QStringLiteral("same"), QStringLiteral("list")},
        {QStringLiteral("same"), QStringLiteral("listed")}, {QStringLiteral("Grüße"), sql::Value()},
        {QStringLiteral("Grüße"), QStringLiteral("")},      {QStringLiteral("same"), QStringLiteral("")},
    };
    for (size_t i = 0; i < titlesAndBodies.size(); ++i)
        insert(QStringLiteral("n%1").arg(i), {{QStringLiteral("title"), titlesAndBodies[i].first},
                                              {QStringLiteral("body"), titlesAndBodies[i].second}});

    const std::vector<sql::Row> rows =
        db->select(QStringLiteral("SELECT title, body FROM notes ORDER BY id"));
    ASSERT_EQ(rows.size(), titlesAndBodies.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at(0), sql::Value(titlesAndBodies[i].first)) << i;
        EXPECT_EQ(rows[i].at(1), titlesAndBodies[i].second) << i;
    }
    const auto textOf = [&](size_t row, int column) { return std::get<QString>(rows[row].at(column)); };
    EXPECT_EQ(textOf(0, 0).constData(), textOf(1, 0).constData());
    EXPECT_EQ(textOf(1, 0).constData(), textOf(2, 0).constData());
    EXPECT_EQ(textOf(0, 1).constData(), textOf(1, 1).constData());
    EXPECT_NE(textOf(1, 1).constData(), textOf(2, 1).constData());
}

// Records are read from the statement as it steps: its texts are shared the same way, NULL stays a null
// text, and a long text, seldom repeated, is read on its own rather than kept for the next row.
TEST_F(WriteValues, TextsReadInPlaceAreSharedAsARowsAre)
{
    const QString longText(300, QLatin1Char('x'));
    for (int i = 0; i < 4; ++i)
        insert(QStringLiteral("n%1").arg(i),
               {{QStringLiteral("title"), i < 2 ? QStringLiteral("same") : longText},
                {QStringLiteral("body"), i == 0 ? sql::Value() : sql::Value(QStringLiteral("b"))}});

    std::vector<QString> titles;
    std::vector<QString> bodies;
    db->query(QStringLiteral("SELECT title, body FROM notes ORDER BY id"), {},
              [&](const sql::Statement& row) {
                  titles.push_back(row.text(0));
                  bodies.push_back(row.text(1));
              });
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[0].constData(), titles[1].constData());
    EXPECT_EQ(titles[2], longText);
    EXPECT_EQ(titles[3], longText);
    EXPECT_NE(titles[2].constData(), titles[3].constData());
    EXPECT_TRUE(bodies[0].isNull());
    EXPECT_EQ(bodies[1].constData(), bodies[2].constData());
}

// The values of one write never leak into the next through the reused statement: a column left out is
// its default, NULL stays NULL, and an upsert writes each value where it belongs.
TEST_F(WriteValues, EachWriteBindsOnlyItsOwnValues)
{
    insert(QStringLiteral("a"), {{QStringLiteral("title"), QStringLiteral("first")},
                                 {QStringLiteral("body"), QStringLiteral("long body")},
                                 {QStringLiteral("size"), qint64(7)}});
    insert(QStringLiteral("b"), {{QStringLiteral("title"), QStringLiteral("second")},
                                 {QStringLiteral("body"), sql::Value()},
                                 {QStringLiteral("size"), qint64(8)}});
    EXPECT_EQ(stored(QStringLiteral("b"), "body").first, QStringLiteral("null"));
    insert(QStringLiteral("a"),
           {{QStringLiteral("title"), QStringLiteral("renamed")}, {QStringLiteral("size"), qint64(9)}},
           sql::InsertMode::InsertOrUpdate);
    const auto row = db->selectOne(QStringLiteral("SELECT title, body, size FROM notes WHERE id = 'a'"));
    EXPECT_EQ(row->text(0), QStringLiteral("renamed"));
    EXPECT_EQ(row->text(1), QStringLiteral("long body"));
    EXPECT_EQ(row->integer(2), 9);
}

TEST(Changes, FollowsRowsPerTableUntilTooManyThenTheWholeTable)
{
    sql::Changes changes;
    changes.markRow(QStringLiteral("tasks"), QStringLiteral("t1"));
    changes.markRow(QStringLiteral("notes"), QStringLiteral("n1"));
    changes.markRow(QStringLiteral("tasks"), QStringLiteral("t2"));
    EXPECT_EQ(changes.keys(QStringLiteral("tasks")), (QSet<QString>{"t1", "t2"}));
    EXPECT_EQ(changes.keys(QStringLiteral("notes")), QSet<QString>{"n1"});
    EXPECT_FALSE(changes.allRows(QStringLiteral("tasks")));
    EXPECT_EQ(changes.tables(), (QSet<QString>{"tasks", "notes"}));
    EXPECT_TRUE(changes.touches({QStringLiteral("notes"), QStringLiteral("tags")}));
    EXPECT_FALSE(changes.touches({QStringLiteral("tags")}));

    for (qsizetype i = 0; i < sql::Changes::maxKeys; ++i)
        changes.markRow(QStringLiteral("tasks"), QStringLiteral("k%1").arg(i));
    EXPECT_TRUE(changes.allRows(QStringLiteral("tasks")));
    EXPECT_TRUE(changes.keys(QStringLiteral("tasks")).isEmpty());
    EXPECT_FALSE(changes.allRows(QStringLiteral("notes")));

    sql::Changes other;
    other.markRow(QStringLiteral("notes"), QStringLiteral("n2"));
    other.markTable(QStringLiteral("tags"));
    changes.merge(other);
    EXPECT_EQ(changes.keys(QStringLiteral("notes")), (QSet<QString>{"n1", "n2"}));
    EXPECT_TRUE(changes.allRows(QStringLiteral("tags")));
    EXPECT_FALSE(changes.allRows(QStringLiteral("files")));
    EXPECT_TRUE(changes.keys(QStringLiteral("files")).isEmpty());
}
