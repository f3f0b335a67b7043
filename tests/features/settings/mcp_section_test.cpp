/*
 * Checks the snippets that connect a client to the MCP server, first as text built from a base
 * address, then in a visible section through its copy buttons. The view test runs in Arabic, where
 * the interface reads right to left, to show that code keeps its direction and is copied
 * unchanged.
 */
#include "../shell/shell_fixture.h"

#include "features/settings/code_box.h"
#include "features/settings/mcp_section.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {
namespace {

using test::await;

TEST(McpSectionText, SnippetsCarryTheServerAddress)
{
    const QUrl base(QStringLiteral("https://tasks.example.com/api/v1"));
    // The endpoint is the base address with /mcp/ added, and the key stays a placeholder for the
    // user to fill in.
    EXPECT_EQ(McpSection::addCommand(base),
              QStringLiteral("claude mcp add --transport http tavrik https://tasks.example.com/api/v1/mcp/ "
                             "--header \"X-API-Key: <your API key>\""));
    // Here the key is a reference to an environment variable, so the configuration text itself
    // holds no key. Line breaks and indentation are part of what is compared.
    EXPECT_EQ(McpSection::repoConfig(base),
              QStringLiteral("{\n"
                             "  \"mcpServers\": {\n"
                             "    \"tavrik\": {\n"
                             "      \"type\": \"http\",\n"
                             "      \"url\": \"https://tasks.example.com/api/v1/mcp/\",\n"
                             "      \"headers\": {\n"
                             "        \"X-API-Key\": \"${TAVRIK_API_KEY}\",\n"
                             "        \"X-Tavrik-Project\": \"<project id>\"\n"
                             "      }\n"
                             "    }\n"
                             "  }\n"
                             "}"));
}

TEST(McpSectionView, CopiesExactlyWhatItShowsAndReadsLeftToRightInArabic)
{
    test::ShellFixture fixture;
    Providers& appServices = *fixture.appServices;
    // Awaited before the section is built, so the section is in Arabic from the start.
    await(domain::setLocale(appServices.settingsRef(), QStringLiteral("ar")));
    const QUrl base = appServices.apiClientProvider.read().baseUrl();
    QWidget window;
    McpSection section(base, appServices.localizationProvider.read(), &window);
    window.show();
    for (CodeBox* box : {section.commandBox(), section.configBox()}) {
        EXPECT_EQ(box->layoutDirection(), Qt::LeftToRight);
        QTest::mouseClick(box->copyButton(), Qt::LeftButton);
        // The two boxes hold different code, so text left by the first click cannot satisfy the
        // second comparison.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), box->code());
    }
    EXPECT_TRUE(section.commandBox()->code().contains(McpSection::endpoint(base)));
    // Ties the snippet to the running test server and not to some fixed address.
    EXPECT_TRUE(McpSection::endpoint(base).startsWith(QString::fromStdString(fixture.server.origin())));
    // Only the code is exempt from the language; the button beside it is translated.
    EXPECT_EQ(section.commandBox()->copyButton()->toolTip(), u"نسخ");
    // The language also sets the layout direction of the whole application, which outlives this
    // fixture.
    await(domain::setLocale(appServices.settingsRef(), QStringLiteral("en")));
}

} // namespace
} // namespace tavrik::ui
