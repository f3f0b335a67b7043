#!/usr/bin/env python3
"""Generates the row records, partial-update records and table descriptions of the store from
src/data/db/schema.txt, so the fourteen tables are described once."""
import re
import sys
from pathlib import Path

CPP_TYPE = {"text": "QString", "json": "QString", "int": "qint64", "bool": "bool", "datetime": "QDateTime"}
SQL_TYPE = {"text": "TEXT", "json": "TEXT", "int": "INTEGER", "bool": "INTEGER", "datetime": "INTEGER"}
SYNCED = [("id", "text", False, None), ("createdAt", "datetime", False, None),
          ("updatedAt", "datetime", False, None), ("deletedAt", "datetime", True, None)]


def snake(name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


class Field:
    def __init__(self, name, kind, nullable, default, autoinc=False):
        self.name, self.kind, self.nullable, self.default, self.autoinc = name, kind, nullable, default, autoinc
        self.column = snake(name)

    @property
    def cpp(self):
        base = CPP_TYPE[self.kind]
        return f"std::optional<{base}>" if self.nullable else base

    @property
    def member(self):
        """The record's type for the field: a nullable text or time keeps its absence in the value."""
        if self.nullable and self.kind in ("text", "json", "datetime"):
            return f"Nullable<{CPP_TYPE[self.kind]}>"
        return self.cpp

    @property
    def initializer(self):
        """The record's starting value: the column's SQL default, so a record built without the field
        stores what an insert without the column would."""
        if self.nullable or self.default is None:
            return "{}"
        if self.kind in ("text", "json"):
            text = self.default[1:-1].replace("''", "'")
            return "{}" if not text else "{QStringLiteral(" + cpp_string(text) + ")}"
        if self.kind == "bool":
            return "{true}" if self.default == "1" else "{false}"
        return "{" + self.default + "}"

    @property
    def required(self):
        return not self.nullable and self.default is None and not self.autoinc

    def definition(self, key):
        d = f'"{self.column}" {SQL_TYPE[self.kind]}'
        if self.autoinc:
            return d + " NOT NULL PRIMARY KEY AUTOINCREMENT"
        d += " NULL" if self.nullable else " NOT NULL"
        if self.default is not None:
            d += f" DEFAULT {self.default}"
        if self.kind == "bool":
            d += f' CHECK ("{self.column}" IN (0, 1))'
        return d


class Table:
    def __init__(self, sql, plural, record, flags):
        self.sql, self.plural, self.record = sql, plural, record
        self.synced = "synced" in flags
        self.companion = "companion" in flags
        key = next((f.split("=", 1)[1] for f in flags if f.startswith("key=")), "id")
        self.key = snake(key)
        self.fields = [Field(*f) for f in SYNCED] if self.synced else []
        self.copy = []


def parse(path):
    tables = []
    for raw in Path(path).read_text().splitlines():
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        words = line.split()
        if words[0] == "table":
            tables.append(Table(words[1], words[2], words[3], words[4:]))
        elif words[0] == "copy":
            tables[-1].copy = words[1:]
        else:
            name, kind, rest = words[0], words[1], words[2:]
            default = next((w.split("=", 1)[1] for w in rest if w.startswith("default=")), None)
            tables[-1].fields.append(Field(name, kind, "null" in rest, default, "autoinc" in rest))
    for t in tables:
        names = {f.name for f in t.fields}
        unknown = [c for c in t.copy if c not in names]
        if unknown:
            sys.exit(f"{t.sql}: copy names unknown fields {unknown}")
    return tables


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def header(tables):
    out = ["// Generated from schema.txt by tools/codegen/gen_tables.py. Do not edit.", "#pragma once", "",
           '#include "data/db/record_support.h"', "", "#include <array>", "", "namespace tavrik::db {", ""]
    for t in tables:
        n = len(t.fields)
        out.append(f"struct {t.record} {{")
        for f in t.fields:
            out.append(f"    {f.member} {f.name}{f.initializer};")
        out.append("")
        out.append(f"    bool operator==(const {t.record}&) const = default;")
        out.append("    QString toString() const;")
        if t.copy:
            out.append("")
            out.append("    // Present fields replace the record's; a nullable field present and empty clears it.")
            out.append("    struct Changes {")
            for f in t.fields:
                if f.name in t.copy:
                    out.append(f"        std::optional<{f.cpp}> {f.name};")
            out.append("    };")
            out.append(f"    {t.record} copyWith(const Changes& changes = {{}}) const;")
        out.append("};")
        out.append(f"size_t qHash(const {t.record}& record, size_t seed = 0);")
        out.append("")
        if t.companion:
            out.append(f"// One slot per column; only present slots are written.")
            out.append(f"struct {t.plural}Companion {{")
            for f in t.fields:
                out.append(f"    std::optional<{f.cpp}> {f.name};")
            if t.plural == "PendingMutations":
                out.append("")
                out.append("    static PendingMutationsCompanion insert(QString entity, QString entityId, QString op, "
                           "QString data, QDateTime updatedAt);")
            if t.plural == "KeyValues":
                out.append("")
                out.append("    static KeyValuesCompanion insert(QString key, QString value);")
            out.append("")
            out.append("    sql::ColumnMap toColumns() const;")
            out.append("    QString describe() const;")
            out.append("};")
            out.append("")
        out.append(f"struct {t.plural}Table {{")
        out.append(f"    using Record = {t.record};")
        if t.companion:
            out.append(f"    using Companion = {t.plural}Companion;")
        out.append(f"    static constexpr int columnCount = {n};")
        out.append("    static const sql::TableInfo& info();")
        out.append("    // Reads a row of any query whose columns carry the table's names, optionally behind a prefix.")
        out.append(f"    static {t.record} map(const sql::Row& row, const QString& prefix = {{}});")
        out.append("    // Where the columns stand in a statement's rows, found once, and the record of the row it stands on:")
        out.append("    // a long result is read without a row of values between the statement and its records.")
        out.append(f"    using Columns = std::array<int, {n}>;")
        out.append("    static Columns columnsOf(const sql::Statement& statement);")
        out.append(f"    static {t.record} read(const sql::Statement& statement, const Columns& at);")
        out.append("    // Runs a query whose columns carry the table's names and reads its rows as records.")
        out.append(f"    static std::vector<{t.record}> readAll(sql::Connection& db, const QString& sql,")
        out.append("                                 const std::vector<sql::Value>& args);")
        out.append(f"    static std::optional<{t.record}> readFirst(sql::Connection& db, const QString& sql,")
        out.append("                                    const std::vector<sql::Value>& args);")
        out.append(f"    static sql::ColumnMap toColumns(const {t.record}& record, bool nullToAbsent);")
        out.append(f"    static QString describe(const {t.record}& record) {{ return record.toString(); }}")
        out.append("};")
        out.append("")
    out.append("// Every table in schema order.")
    out.append("const std::vector<const sql::TableInfo*>& allTables();")
    out.append("")
    out.append("} // namespace tavrik::db")
    return "\n".join(out) + "\n"


def source(tables):
    out = ["// Generated from schema.txt by tools/codegen/gen_tables.py. Do not edit.",
           '#include "data/db/gen/tables.h"', "",
           "namespace tavrik::db {", ""]
    for t in tables:
        n = len(t.fields)
        rec = t.record
        # toString
        parts = " + QStringLiteral(\", \") + ".join(
            f'QStringLiteral("{f.name}: ") + describeField({f.name})' for f in t.fields)
        out.append(f"QString {rec}::toString() const")
        out.append("{")
        out.append(f'    return QStringLiteral("{rec}(") + {parts} + QStringLiteral(")");')
        out.append("}")
        out.append("")
        if t.copy:
            out.append(f"{rec} {rec}::copyWith(const Changes& changes) const")
            out.append("{")
            out.append(f"    {rec} copy = *this;")
            for f in t.fields:
                if f.name in t.copy:
                    out.append(f"    if (changes.{f.name})")
                    out.append(f"        copy.{f.name} = *changes.{f.name};")
            out.append("    return copy;")
            out.append("}")
            out.append("")
        out.append(f"size_t qHash(const {rec}& record, size_t seed)")
        out.append("{")
        for f in t.fields:
            out.append(f"    seed = hashField(seed, record.{f.name});")
        out.append("    return seed;")
        out.append("}")
        out.append("")
        if t.companion:
            comp = f"{t.plural}Companion"
            if t.plural == "PendingMutations":
                out.append(f"{comp} {comp}::insert(QString entity, QString entityId, QString op, QString data, "
                           "QDateTime updatedAt)")
                out.append("{")
                out.append(f"    {comp} c;")
                for name in ["entity", "entityId", "op", "data", "updatedAt"]:
                    out.append(f"    c.{name} = std::move({name});")
                out.append("    return c;")
                out.append("}")
                out.append("")
            if t.plural == "KeyValues":
                out.append(f"{comp} {comp}::insert(QString key, QString value)")
                out.append("{")
                out.append(f"    {comp} c;")
                out.append("    c.key = std::move(key);")
                out.append("    c.value = std::move(value);")
                out.append("    return c;")
                out.append("}")
                out.append("")
            out.append(f"sql::ColumnMap {comp}::toColumns() const")
            out.append("{")
            out.append("    sql::ColumnMap columns;")
            for f in t.fields:
                out.append(f"    if ({f.name})")
                out.append(f'        columns.emplace_back(QStringLiteral("{f.column}"), sql::toValue(*{f.name}));')
            out.append("    return columns;")
            out.append("}")
            out.append("")
            parts = " + QStringLiteral(\", \") + ".join(
                f'QStringLiteral("{f.name}: ") + describeSlot({f.name})' for f in t.fields)
            out.append(f"QString {comp}::describe() const")
            out.append("{")
            out.append(f'    return QStringLiteral("{comp}(") + {parts} + QStringLiteral(")");')
            out.append("}")
            out.append("")
        tab = f"{t.plural}Table"
        out.append(f"const sql::TableInfo& {tab}::info()")
        out.append("{")
        out.append("    static const sql::TableInfo table{")
        out.append(f'        QStringLiteral("{t.sql}"),')
        out.append("        {")
        for f in t.fields:
            nullable = "true" if f.nullable else "false"
            required = "true" if f.required else "false"
            out.append(f'            {{QStringLiteral("{f.name}"), QStringLiteral("{f.column}"), {nullable}, {required},')
            out.append(f"             QStringLiteral({cpp_string(f.definition(t.key))})}},")
        out.append("        },")
        out.append(f'        QStringLiteral("{t.key}"),')
        out.append("    };")
        out.append("    return table;")
        out.append("}")
        out.append("")
        out.append("namespace {")
        out.append("template <class Row>")
        out.append(f"{rec} read{rec}(const Row& row, const std::array<int, {n}>& at)")
        out.append("{")
        out.append(f"    {rec} r;")
        for i, f in enumerate(t.fields):
            if f.nullable:
                out.append(f"    r.{f.name} = readNullable<{CPP_TYPE[f.kind]}>(row, at[{i}]);")
            else:
                out.append(f'    r.{f.name} = readRequired<{CPP_TYPE[f.kind]}>(row, at[{i}], u"{t.sql}.{f.column}");')
        out.append("    return r;")
        out.append("}")
        out.append("")
        out.append("template <class Row>")
        out.append(f"std::array<int, {n}> columnsOf{rec}(const Row& row, const QString& prefix)")
        out.append("{")
        out.append(f"    return resolveColumns<{n}>(row, {tab}::info(), prefix);")
        out.append("}")
        out.append("} // namespace")
        out.append("")
        out.append(f"{rec} {tab}::map(const sql::Row& row, const QString& prefix)")
        out.append("{")
        out.append(f"    return read{rec}(row, columnsOf{rec}(row, prefix));")
        out.append("}")
        out.append("")
        out.append(f"{tab}::Columns {tab}::columnsOf(const sql::Statement& statement)")
        out.append("{")
        out.append(f"    return columnsOf{rec}(statement, {{}});")
        out.append("}")
        out.append("")
        out.append(f"{rec} {tab}::read(const sql::Statement& statement, const Columns& at)")
        out.append("{")
        out.append(f"    return read{rec}(statement, at);")
        out.append("}")
        out.append("")
        out.append(f"std::vector<{rec}> {tab}::readAll(sql::Connection& db, const QString& sql,")
        out.append("                                 const std::vector<sql::Value>& args)")
        out.append("{")
        out.append(f"    std::vector<{rec}> records;")
        out.append(f"    std::optional<std::array<int, {n}>> at;")
        out.append("    db.query(sql, args, [&](const sql::Statement& row) {")
        out.append("        if (!at) {")
        out.append(f"            at = columnsOf{rec}(row, {{}});")
        out.append("            records.reserve(row.rowsLastTime());")
        out.append("        }")
        out.append(f"        records.push_back(read{rec}(row, *at));")
        out.append("    });")
        out.append("    // The same statement with other values may give far fewer rows than last time.")
        out.append("    if (records.capacity() > 2 * records.size() + 16)")
        out.append("        records.shrink_to_fit();")
        out.append("    return records;")
        out.append("}")
        out.append("")
        out.append(f"std::optional<{rec}> {tab}::readFirst(sql::Connection& db, const QString& sql,")
        out.append("                                    const std::vector<sql::Value>& args)")
        out.append("{")
        out.append(f"    std::optional<{rec}> record;")
        out.append("    db.query(sql, args, [&](const sql::Statement& row) {")
        out.append(f"        record = read{rec}(row, columnsOf{rec}(row, {{}}));")
        out.append("        return false;")
        out.append("    });")
        out.append("    return record;")
        out.append("}")
        out.append("")
        out.append(f"sql::ColumnMap {tab}::toColumns(const {rec}& r, [[maybe_unused]] bool nullToAbsent)")
        out.append("{")
        out.append("    sql::ColumnMap columns;")
        out.append(f"    columns.reserve({n});")
        for f in t.fields:
            if f.nullable:
                out.append(f"    if (r.{f.name} || !nullToAbsent)")
                out.append(f'        columns.emplace_back(QStringLiteral("{f.column}"), columnValue(r.{f.name}));')
            elif f.kind == "datetime":
                # An invalid date-time was never given: missing on insert, NULL (refused) on a replace.
                out.append(f"    if (r.{f.name}.isValid() || !nullToAbsent)")
                out.append(f'        columns.emplace_back(QStringLiteral("{f.column}"), sql::toValue(r.{f.name}));')
            else:
                out.append(f'    columns.emplace_back(QStringLiteral("{f.column}"), sql::toValue(r.{f.name}));')
        out.append("    return columns;")
        out.append("}")
        out.append("")
    out.append("const std::vector<const sql::TableInfo*>& allTables()")
    out.append("{")
    out.append("    static const std::vector<const sql::TableInfo*> tables{")
    for t in tables:
        out.append(f"        &{t.plural}Table::info(),")
    out.append("    };")
    out.append("    return tables;")
    out.append("}")
    out.append("")
    out.append("} // namespace tavrik::db")
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main():
    tables = parse(sys.argv[1])
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    write_if_changed(out / "tables.h", header(tables))
    write_if_changed(out / "tables.cpp", source(tables))


if __name__ == "__main__":
    main()
