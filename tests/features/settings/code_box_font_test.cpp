/*
 * Checks that code snippets keep a fixed-width font at their own size while an application-wide
 * style sheet names another font for every widget. The fixture dresses the whole application
 * before the test and undresses it afterwards. In between, the test measures the labels of the MCP
 * section and of the API keys dialog in the font they are painted with.
 */
#include "server_session.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/themed_app.h"
#include "features/settings/api_keys_dialog.h"
#include "features/settings/code_box.h"
#include "features/settings/mcp_section.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyleFactory>

namespace tavrik::ui {
namespace {

// The application dressed as main dresses it: the bundled interface font named by the theme's style
// sheet for every widget.
class CodeBoxFontTest : public ::testing::Test {
protected:
    CodeBoxFontTest()
    {
        // The family comes first, because the style sheet applied in the next step has to name it.
        setThemeFontFamily(loadVerifiedFonts(bundledFonts()));
        ThemedApp::applyToApplication(themeOf(AppColors::current()));
    }
    ~CodeBoxFontTest() override
    {
        // Style sheet, palette and style belong to the process, so left in place they would reach
        // later tests.
        setThemeFontFamily(QString());
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    // The font the label is painted with once the style sheets are applied.
    static QFontInfo paintedFont(QLabel* label)
    {
        // A style sheet's font reaches a widget when it is polished; before that, font() may still
        // give the old one.
        label->ensurePolished();
        return QFontInfo(label->font());
    }
    // Every glyph as wide as the next, whatever the font's own records say of it.
    static bool monospaced(QLabel* label)
    {
        const QFontMetrics metrics(label->font());
        // In a proportional font four i's are much narrower than four W's, so equal widths settle
        // the matter.
        return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
               metrics.horizontalAdvance(QStringLiteral("WWWW"));
    }

    domain::Settings settings;
    Localization localization{settings, [] { return QStringList{QStringLiteral("en")}; }};
};

TEST_F(CodeBoxFontTest, SnippetsArePaintedMonospaceAtTheirSizeWhileTheTextAroundThemKeepsTheInterfaceFont)
{
    // With an empty family the comparison in the loop would hold for any font and prove nothing.
    ASSERT_FALSE(themeFontFamily().isEmpty());
    QWidget window;
    McpSection section(QUrl(QStringLiteral("https://tasks.example.com/api/v1")), localization, &window);
    window.show();
    for (CodeBox* box : {section.commandBox(), section.configBox()}) {
        const QFontInfo painted = paintedFont(box->codeLabel());
        EXPECT_TRUE(monospaced(box->codeLabel())) << painted.family().toStdString();
        EXPECT_NE(painted.family(), themeFontFamily());
        EXPECT_EQ(painted.pixelSize(), 12);
    }
    // Only direct children are searched, which leaves out the labels inside the code boxes.
    auto* text = section.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(paintedFont(text).family(), themeFontFamily()) << "the theme's font is in force";

    test::ServerSession session;
    ApiKeysDialog* dialog = showApiKeysDialog(&window, *session.client, localization);
    const QFontInfo example = paintedFont(dialog->example()->codeLabel());
    EXPECT_TRUE(monospaced(dialog->example()->codeLabel())) << example.family().toStdString();
    // One pixel smaller than the boxes above: each box keeps its own size.
    EXPECT_EQ(example.pixelSize(), 11);
    dialog->close();
}

} // namespace
} // namespace tavrik::ui
