/*
 * Checks which addresses count as web pages, which may be opened at all, and that openLink turns
 * down a local file.
 */
#include "core/links/open_link.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

struct LinkCase {
    const char* url;
    bool web;
    bool openable;
};

TEST(OpenLink, OnlyWebPagesAndMailAreOpened)
{
    const LinkCase cases[] = {
        {"https://example.com/a?b=c", true, true},
        {"HTTP://example.com", true, true},
        {"mailto:someone@example.com", false, true},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"ftp://example.com/x", false, false},
        {"smb://host/share", false, false},
        {"https://", false, false},
        {"mailto:", false, false},
        {"relative/path", false, false},
        {"", false, false},
    };
    for (const LinkCase& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(isWebAddress(url), c.web) << c.url;
        EXPECT_EQ(isOpenableLink(url), c.openable) << c.url;
    }
    // The refusal must hold in openLink itself, not just in the predicate.
    EXPECT_FALSE(openLink(QUrl(QStringLiteral("file:///etc/passwd"))));
}

} // namespace
} // namespace tavrik::ui
