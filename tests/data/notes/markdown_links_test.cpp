/*
 * Table-driven checks of two helpers: one rewrites bare web addresses in Markdown as explicit
 * links, the other turns a link target into a QUrl or nothing. The first must leave code, existing
 * links and angle-bracket autolinks as they are, so most rows pair an input with the exact text
 * expected back. The second is checked for rejected input, encoding, the added scheme and relative
 * targets.
 */
#include "data/notes/markdown_links.h"

#include <gtest/gtest.h>

using tavrik::notes::autoLinkMarkdown;
using tavrik::notes::linkUri;

TEST(AutoLinkMarkdown, CasesTable)
{
    const QList<std::pair<const char*, const char*>> cases{
        {"plain text", "plain text"},
        {"https://a.b/c", "[https://a.b/c](https://a.b/c)"},
        {"see http://a.b.", "see [http://a.b](http://a.b)."},
        {"(http://a.b) x", "([http://a.b](http://a.b)) x"},
        {"go www.a.b/x?!", "go [www.a.b/x](https://www.a.b/x)?!"},
        {"*https://a.b*", "*[https://a.b](https://a.b)*"},
        {"HTTPS://A.B", "HTTPS://A.B"},
        {"me@www.a.b", "me@www.a.b"},
        {"/www.a.b .www.a.b xhttp://a.b", "/www.a.b .www.a.b xhttp://a.b"},
        {"www.!!", "www.!!"},
        {"www..", "www.."},
        {"`http://a.b` http://c.d", "`http://a.b` [http://c.d](http://c.d)"},
        {"```\nhttp://a.b\n```\nhttp://c.d", "```\nhttp://a.b\n```\n[http://c.d](http://c.d)"},
        {"~~~\nhttp://a.b", "~~~\nhttp://a.b"},
        {"[x](http://a.b) ![i](http://c.d)", "[x](http://a.b) ![i](http://c.d)"},
        {"[http://a.b](http://a.b)", "[http://a.b](http://a.b)"},
        {"<http://a.b> <mailto:me@x.y>", "<http://a.b> <mailto:me@x.y>"},
        {"a http://x.y\nb www.z.w", "a [http://x.y](http://x.y)\nb [www.z.w](https://www.z.w)"},
        {"`x`http://a.b", "`x`[http://a.b](http://a.b)"},
        {"http://a.b<c>", "[http://a.b](http://a.b)<c>"},
        {"\xF0\x9F\x98\x80 http://a.b/\xC3\xA9",
         "\xF0\x9F\x98\x80 [http://a.b/\xC3\xA9](http://a.b/\xC3\xA9)"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(autoLinkMarkdown(QString::fromUtf8(input)).toStdString(), std::string(expected));
}

TEST(LinkUri, TargetsToUris)
{
    EXPECT_FALSE(linkUri(std::nullopt));
    EXPECT_FALSE(linkUri(QString()));
    EXPECT_FALSE(linkUri(QStringLiteral("   ")));
    // Malformed addresses give no value instead of a partly repaired one: here a space in the
    // host, then a port above 65535, then a broken percent escape.
    EXPECT_FALSE(linkUri(QStringLiteral("http://a b")));
    EXPECT_FALSE(linkUri(QStringLiteral("http://a.b:99999999999")));
    EXPECT_FALSE(linkUri(QStringLiteral("http://a.b/%zz")));
    EXPECT_EQ(linkUri(QString::fromUtf8("http://a.b/\xC3\xA9"))->toString(QUrl::FullyEncoded),
              QStringLiteral("http://a.b/%C3%A9"));

    // Surrounding blanks are trimmed before https is put in front.
    const auto www = linkUri(QStringLiteral("  www.a.b/x  "));
    ASSERT_TRUE(www);
    EXPECT_EQ(www->scheme(), QStringLiteral("https"));
    EXPECT_EQ(www->toString(), QStringLiteral("https://www.a.b/x"));

    EXPECT_EQ(linkUri(QStringLiteral("mailto:me@x.y")), QUrl(QStringLiteral("mailto:me@x.y")));
    const auto relative = linkUri(QStringLiteral("notes/a.md"));
    ASSERT_TRUE(relative);
    EXPECT_TRUE(relative->isRelative());
    // Not vetted here: the opener decides which schemes it follows.
    EXPECT_EQ(linkUri(QStringLiteral("javascript:alert(1)"))->scheme(), QStringLiteral("javascript"));
}
