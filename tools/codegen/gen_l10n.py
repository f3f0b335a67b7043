#!/usr/bin/env python3
"""Generates the message catalogue classes from src/l10n/messages.json.

Usage: gen_l10n.py MESSAGES_JSON OUTPUT_DIR

The data file is one JSON object; each member is a message, named by its accessor (lower camel case):

  "syncErrorBanner": {
    "description": "optional: a note for translators and callers",
    "placeholders": {"error": "text"},        optional: the arguments, in order; "text" or "int"
    "en": "Sync error: {error}",
    "ar": "خطأ في المزامنة: {error}"
  }

A plural message names its count, the first argument (an int), and gives forms per language:

  "agoHours": {
    "plural": "n",
    "en": {"one": "1 hour ago", "other": "{n} hours ago"},
    "ar": {"one": "...", "two": "...", "few": "...", "other": "..."}
  }

English takes the forms zero, one, two and other; Arabic also few and many. "other" is required. Every
form must use each placeholder but the count, which a form may leave out. "{{" and "}}" are literal
braces. An Arabic text must contain an Arabic letter unless the message sets "latinInArabic": true.

Outputs (in OUTPUT_DIR): app_localizations.{h,cpp} (the abstract AppLocalizations and
lookupAppLocalizations), app_localizations_en.{h,cpp}, app_localizations_ar.{h,cpp}, and
message_samples.h (every message called with sample arguments, for the tests).
"""
import json
import re
import sys
import unicodedata
from pathlib import Path

LANGUAGES = [("en", "En", "English"), ("ar", "Ar", "Arabic")]
CATEGORIES = ["zero", "one", "two", "few", "many", "other"]
ALLOWED_FORMS = {"en": {"zero", "one", "two", "other"}, "ar": set(CATEGORIES)}
TYPES = {"text": ("const QString&", "QString"), "int": ("int", "int")}
FIELDS = {"description", "placeholders", "plural", "latinInArabic"} | {code for code, _, _ in LANGUAGES}
IDENTIFIER = re.compile(r"^[a-z][A-Za-z0-9]*$")
TOKEN = re.compile(r"\{\{|\}\}|\{([^{}]*)\}|[{}]")
ARABIC_LETTER = re.compile(r"[\u0621-\u064A\u0671-\u06D3\uFB50-\uFDFF\uFE70-\uFEFC]")
RESERVED = {"localeName", "auto", "bool", "case", "char", "class", "const", "default", "delete", "do", "double",
            "else", "enum", "explicit", "export", "false", "float", "for", "friend", "goto", "if", "inline", "int",
            "long", "mutable", "namespace", "new", "operator", "private", "protected", "public", "register",
            "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw",
            "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
            "volatile", "while", "and", "or", "not", "xor", "concept", "requires", "module", "import"}
HEADER_NOTE = "// Generated from src/l10n/messages.json by tools/codegen/gen_l10n.py. Do not edit."


class CatalogueError(Exception):
    pass


class Message:
    def __init__(self, name, description, placeholders, count, texts, latin_in_arabic):
        self.name = name
        self.description = description
        self.placeholders = placeholders  # [(name, type)] without the count
        self.count = count  # the count's name for a plural message, else None
        self.texts = texts  # language -> segments, or language -> {category: segments}
        self.latin_in_arabic = latin_in_arabic

    @property
    def is_plural(self):
        return self.count is not None

    def parameters(self):
        params = [(self.count, "int")] if self.is_plural else []
        return params + self.placeholders


def parse_text(text, where, known):
    """Splits a text into ("text", literal) and ("arg", name) segments."""
    if not isinstance(text, str) or not text:
        raise CatalogueError(f"{where}: must be a non-empty text")
    segments, literal, pos = [], "", 0
    for match in TOKEN.finditer(text):
        literal += text[pos:match.start()]
        pos = match.end()
        token = match.group(0)
        if token in ("{{", "}}"):
            literal += token[0]
        elif match.group(1) is None:
            raise CatalogueError(f"{where}: stray '{token}' (write '{token}{token}' for a literal brace)")
        else:
            name = match.group(1)
            if name not in known:
                raise CatalogueError(f"{where}: unknown placeholder {{{name}}}; declare it in \"placeholders\"")
            if literal:
                segments.append(("text", literal))
                literal = ""
            segments.append(("arg", name))
    literal += text[pos:]
    if literal:
        segments.append(("text", literal))
    return segments


def used_names(segments):
    return {value for kind, value in segments if kind == "arg"}


def literal_text(segments):
    return "".join(value for kind, value in segments if kind == "text")


def check_identifier(name, what):
    if not IDENTIFIER.match(name) or name in RESERVED:
        raise CatalogueError(f"{what} '{name}' must be a lower camel case C++ name and not a reserved word")


def parse_message(name, entry):
    check_identifier(name, "message name")
    if not isinstance(entry, dict):
        raise CatalogueError(f"{name}: must be an object")
    unknown = sorted(set(entry) - FIELDS)
    if unknown:
        raise CatalogueError(f"{name}: unknown field(s) {', '.join(unknown)}")

    declared = entry.get("placeholders", {})
    if not isinstance(declared, dict):
        raise CatalogueError(f"{name}: \"placeholders\" must map names to \"text\" or \"int\"")
    placeholders = []
    for arg, kind in declared.items():
        check_identifier(arg, f"{name}: placeholder")
        if kind not in TYPES:
            raise CatalogueError(f"{name}: placeholder {{{arg}}} has type '{kind}'; use \"text\" or \"int\"")
        placeholders.append((arg, kind))

    count = entry.get("plural")
    if count is not None:
        if not isinstance(count, str):
            raise CatalogueError(f"{name}: \"plural\" must name the count, for example \"n\"")
        check_identifier(count, f"{name}: count")
        if count in declared:
            raise CatalogueError(f"{name}: the count {{{count}}} must not also be declared in \"placeholders\"")

    latin = entry.get("latinInArabic", False)
    if not isinstance(latin, bool):
        raise CatalogueError(f"{name}: \"latinInArabic\" must be true or false")

    known = set(declared) | ({count} if count else set())
    texts = {}
    for code, _, language in LANGUAGES:
        if code not in entry:
            raise CatalogueError(f"{name}: missing {language} text (\"{code}\")")
        value = entry[code]
        if count is None:
            if isinstance(value, dict):
                raise CatalogueError(f"{name}: {language} has plural forms but the message names no "
                                     f"\"plural\" count")
            segments = parse_text(value, f"{name} ({language})", known)
            missing = sorted(set(declared) - used_names(segments))
            if missing:
                raise CatalogueError(f"{name} ({language}): placeholder(s) {', '.join(missing)} not used; "
                                     f"both languages must use every placeholder")
            texts[code] = segments
        else:
            if not isinstance(value, dict):
                raise CatalogueError(f"{name}: plural message needs an object of forms for {language}")
            bad = sorted(set(value) - ALLOWED_FORMS[code])
            if bad:
                raise CatalogueError(f"{name} ({language}): form(s) {', '.join(bad)} not allowed; use "
                                     f"{', '.join(c for c in CATEGORIES if c in ALLOWED_FORMS[code])}")
            if "other" not in value:
                raise CatalogueError(f"{name} ({language}): plural message without an \"other\" form")
            forms = {}
            for category in CATEGORIES:
                if category in value:
                    where = f"{name} ({language}, {category})"
                    segments = parse_text(value[category], where, known)
                    missing = sorted(set(declared) - used_names(segments))
                    if missing:
                        raise CatalogueError(f"{where}: placeholder(s) {', '.join(missing)} not used; every "
                                             f"form must use every placeholder but the count")
                    forms[category] = segments
            texts[code] = forms

    if not latin:
        arabic = texts["ar"].values() if count else [texts["ar"]]
        for segments in arabic:
            if not ARABIC_LETTER.search(literal_text(segments)):
                raise CatalogueError(f"{name} (Arabic): has no Arabic letter; translate it, or set "
                                     f"\"latinInArabic\": true if it is meant to stay in Latin letters")

    description = entry.get("description", "")
    if not isinstance(description, str):
        raise CatalogueError(f"{name}: \"description\" must be a text")
    return Message(name, description, placeholders, count, texts, latin)


def reject_duplicates(pairs):
    seen = set()
    for key, _ in pairs:
        if key in seen:
            raise CatalogueError(f"'{key}' is defined twice")
        seen.add(key)
    return dict(pairs)


def load(path):
    try:
        data = json.loads(Path(path).read_text(encoding="utf-8"), object_pairs_hook=reject_duplicates)
    except json.JSONDecodeError as error:
        raise CatalogueError(f"not valid JSON: {error.msg} at line {error.lineno}, column {error.colno}")
    if not isinstance(data, dict) or not data:
        raise CatalogueError("must be a JSON object with at least one message")
    messages, errors = [], []
    for name, entry in data.items():
        try:
            messages.append(parse_message(name, entry))
        except CatalogueError as error:
            errors.append(str(error))
    if errors:
        raise CatalogueError("\n".join(errors))
    return messages


# --- C++ output -------------------------------------------------------------------------------------


def cpp_literal(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif unicodedata.category(ch).startswith("C") or ch in "\u2028\u2029":
            # Invisible marks (U+200E and friends) stay visible in the generated source.
            out.append(f"\\u{ord(ch):04X}" if ord(ch) <= 0xFFFF else f"\\U{ord(ch):08X}")
        else:
            out.append(ch)
    return 'QStringLiteral("' + "".join(out) + '")'


def expression(segments, types):
    parts = []
    for kind, value in segments:
        if kind == "text":
            parts.append(cpp_literal(value))
        elif types[value] == "int":
            parts.append(f"QString::number({value})")
        else:
            parts.append(value)
    return " + ".join(parts)


def signature(message):
    params = ", ".join(f"{TYPES[kind][0]} {arg}" for arg, kind in message.parameters())
    return f"{message.name}({params}) const"


def english_summary(message):
    english = message.texts["en"]
    if not message.is_plural:
        return [render_plain(english)]
    return [f"{category}: {render_plain(segments)}" for category, segments in english.items()]


def render_plain(segments):
    return "".join(value if kind == "text" else "{" + value + "}" for kind, value in segments)


def base_header(messages):
    out = [HEADER_NOTE, "#pragma once", "", '#include "l10n/language.h"', '#include "l10n/plural_rules.h"', "",
           "#include <QString>", "", "#include <memory>", "", "namespace tavrik {", "",
           "// The interface's messages in one language. Immutable: look one up whenever texts are built.",
           "class AppLocalizations {", "public:", "    explicit AppLocalizations(QString localeName);",
           "    virtual ~AppLocalizations();", "", "    AppLocalizations(const AppLocalizations&) = delete;",
           "    AppLocalizations& operator=(const AppLocalizations&) = delete;", "",
           "    // The canonical language tag, \"en\" or \"ar\", by which plural forms are chosen.",
           "    const QString& localeName() const { return m_localeName; }", ""]
    for message in messages:
        if message.description:
            out.append(f"    // {message.description}")
        for line in english_summary(message):
            out.append(f"    // {line}")
        out.append(f"    virtual QString {signature(message)} = 0;")
        out.append("")
    out += ["private:", "    QString m_localeName;", "};", "",
            "// A new catalogue for the language of a locale (\"en\", \"en_GB\", \"ar\"); throws",
            "// UnsupportedLocaleError for any other language.",
            "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale);", "",
            "} // namespace tavrik", ""]
    return "\n".join(out)


def base_source():
    out = [HEADER_NOTE, '#include "l10n/gen/app_localizations.h"', ""]
    out += [f'#include "l10n/gen/app_localizations_{code}.h"' for code, _, _ in LANGUAGES]
    out += ["", "namespace tavrik {", "",
            "AppLocalizations::AppLocalizations(QString localeName)",
            "    : m_localeName(std::move(localeName))", "{", "}", "",
            "AppLocalizations::~AppLocalizations() = default;", "",
            "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& locale)", "{",
            "    const QString language = languageCodeOf(locale);"]
    for code, suffix, _ in LANGUAGES:
        out += [f'    if (language == u"{code}")', f"        return std::make_unique<AppLocalizations{suffix}>();"]
    out += ["    throw UnsupportedLocaleError(locale);", "}", "", "} // namespace tavrik", ""]
    return "\n".join(out)


def language_header(messages, code, suffix, language):
    cls = f"AppLocalizations{suffix}"
    out = [HEADER_NOTE, "#pragma once", "", '#include "l10n/gen/app_localizations.h"', "",
           "namespace tavrik {", "", f"// The {language} messages.",
           f"class {cls} final : public AppLocalizations {{",
           "public:", f"    {cls}();", ""]
    out += [f"    QString {signature(m)} override;" for m in messages]
    out += ["};", "", "} // namespace tavrik", ""]
    return "\n".join(out)


def language_source(messages, code, suffix):
    cls = f"AppLocalizations{suffix}"
    out = [HEADER_NOTE, f'#include "l10n/gen/app_localizations_{code}.h"', "", "namespace tavrik {", "",
           f"{cls}::{cls}()", f'    : AppLocalizations(QStringLiteral("{code}"))', "{", "}", ""]
    for message in messages:
        types = dict(message.parameters())
        out += [f"QString {cls}::{signature(message)}", "{"]
        if not message.is_plural:
            out.append(f"    return {expression(message.texts[code], types)};")
        else:
            forms = message.texts[code]
            flags = ", ".join(f"PluralCategory::{category}" for category in forms)
            out.append(f"    switch (selectPluralForm(localeName(), {message.count}, PluralForms{{{flags}}})) {{")
            for category, segments in forms.items():
                if category != "other":
                    out.append(f"    case PluralCategory::{category}:")
                    out.append(f"        return {expression(segments, types)};")
            out += ["    default:", f"        return {expression(forms['other'], types)};", "    }"]
        out += ["}", ""]
    out += ["} // namespace tavrik", ""]
    return "\n".join(out)


SAMPLE_COUNTS = [0, 1, 2, 3, 11, 100]


def samples_header(messages):
    out = [HEADER_NOTE, "#pragma once", "", '#include "l10n/gen/app_localizations.h"', "",
           "#include <QStringList>", "", "#include <functional>", "#include <vector>", "",
           "namespace tavrik::test {", "",
           "// One call of a message with sample arguments and the inserted values its text must show.",
           "struct MessageSample {", "    QString call;",
           "    std::function<QString(const AppLocalizations&)> render;", "    QStringList insertedValues;",
           "    bool latinInArabic = false;", "};", "",
           "// Every message; plural messages once per sample count.",
           "inline std::vector<MessageSample> messageSamples()", "{", "    std::vector<MessageSample> samples;"]
    for message in messages:
        args, shown = [], []
        for index, (arg, kind) in enumerate(message.placeholders):
            value = str(7301 + index) if kind == "int" else f"‹{arg}›"
            args.append(value if kind == "int" else cpp_literal(value))
            shown.append(value)
        inserted = [cpp_literal(value) for value in shown]
        counts = SAMPLE_COUNTS if message.is_plural else [None]
        for count in counts:
            prefix = [str(count)] if count is not None else []
            call_args = prefix + args
            label = f"{message.name}({', '.join(prefix + shown)})"
            out.append("    samples.push_back({" + cpp_literal(label) + ",")
            call = f"l.{message.name}({', '.join(call_args)})"
            out.append(f"        [](const AppLocalizations& l) {{ return {call}; }},")
            latin = "true" if message.latin_in_arabic else "false"
            out.append(f"        {{{', '.join(inserted)}}}, {latin}}});")
    out += ["    return samples;", "}", "", "} // namespace tavrik::test", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_l10n.py MESSAGES_JSON OUTPUT_DIR")
    source, out = Path(sys.argv[1]), Path(sys.argv[2])
    try:
        messages = load(source)
    except CatalogueError as error:
        sys.exit("\n".join(f"{source.name}: {line}" for line in str(error).splitlines()))
    out.mkdir(parents=True, exist_ok=True)
    write_if_changed(out / "app_localizations.h", base_header(messages))
    write_if_changed(out / "app_localizations.cpp", base_source())
    for code, suffix, language in LANGUAGES:
        write_if_changed(out / f"app_localizations_{code}.h", language_header(messages, code, suffix, language))
        write_if_changed(out / f"app_localizations_{code}.cpp", language_source(messages, code, suffix))
    write_if_changed(out / "message_samples.h", samples_header(messages))


if __name__ == "__main__":
    main()
