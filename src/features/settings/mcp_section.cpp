/*
 * Builds a page of explanatory labels and two copyable snippets derived from the API base address.
 * The static functions compose the snippet texts from the address alone, so they work without a
 * widget. The constructor fills the snippets once, while refresh() sets every translated text and
 * runs again at each language change. A copy in either box ends in a toast on this widget.
 */
#include "features/settings/mcp_section.h"

#include "core/l10n/localization.h"
#include "core/theme/themed_look.h"
#include "features/settings/code_box.h"
#include "features/shared/toast.h"
#include "platform/json.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int snippetPixelSize = 12;

// The color is a palette member, not a fixed value, so the label can take its new shade when the
// theme changes. The text stays empty until refresh() sets it.
QLabel* makeText(QWidget* parent, ColorOf color, bool bold = false)
{
    auto* label = new QLabel(parent);
    // Plain text keeps a translation that contains < or & from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setThemedTextColor(label, std::move(color),
                       bold ? QStringLiteral("font-size: 13px; font-weight: 700;")
                            : QStringLiteral("font-size: 13px;"));
    return label;
}

// A numbered step: the number in a tinted circle, then the text.
QWidget* makeStep(int number, QLabel* text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* badge = new QLabel(QString::number(number), row);
    // The 20 pixel square and the 10 pixel radius in the style below together make a circle;
    // changing one without the other breaks the shape.
    badge->setFixedSize(20, 20);
    badge->setAlignment(Qt::AlignCenter);
    setThemedStyleSheet(badge, [](const AppPalette& colors) {
        return QStringLiteral(
                   "background: %1; color: %2; border-radius: 10px; font-size: 11px; font-weight: 800;")
            .arg(colors.accent100.name(), colors.accent700.name());
    });
    layout->addWidget(badge, 0, Qt::AlignTop);
    // The label was created as a child of the section; from here on the row owns it, and the
    // section's pointer stays valid for refresh().
    text->setParent(row);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace

McpSection::McpSection(const QUrl& apiBase, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
{
    // Every label has to exist before refresh() runs at the end of the constructor, since it
    // writes to them all without a null check.
    m_intro = makeText(this, &AppPalette::neutral700);
    m_step1 = makeText(this, &AppPalette::text);
    m_step2 = makeText(this, &AppPalette::text);
    m_heading = makeText(this, &AppPalette::text, true);
    m_repoText = makeText(this, &AppPalette::neutral700);
    m_ids = makeText(this, &AppPalette::neutral700);
    m_command = new CodeBox(snippetPixelSize, this);
    // The address is used here and not stored, so the snippets keep the base given at
    // construction.
    m_command->setCode(addCommand(apiBase));
    m_config = new CodeBox(snippetPixelSize, this);
    m_config->setCode(repoConfig(apiBase));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(m_intro);
    layout->addWidget(makeStep(1, m_step1, this));
    layout->addWidget(makeStep(2, m_step2, this));
    layout->addWidget(m_command);
    layout->addSpacing(4);
    layout->addWidget(m_heading);
    layout->addWidget(m_repoText);
    layout->addWidget(m_config);
    layout->addWidget(m_ids);

    for (CodeBox* box : {m_command, m_config}) {
        connect(box, &CodeBox::copied, this, [this] { Toast::show(this, m_localization.l10n().copied()); });
    }
    // The signal covers later language changes only; the direct call below supplies the first
    // texts.
    connect(&localization, &Localization::changed, this, &McpSection::refresh);
    refresh();
}

QString McpSection::endpoint(const QUrl& apiBase)
{
    QString base = apiBase.toString();
    // Strips every trailing slash, so that bases ending in api, api/ and api// all give api/mcp/.
    // Without the loop the last one would give api///mcp/.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/mcp/");
}

QString McpSection::addCommand(const QUrl& apiBase)
{
    // The key in angle brackets goes into the command literally, for the user to replace after
    // pasting; no real key passes through here.
    return QStringLiteral("claude mcp add --transport http tavrik ") + endpoint(apiBase) +
           QStringLiteral(" --header \"X-API-Key: <your API key>\"");
}

QString McpSection::repoConfig(const QUrl& apiBase)
{
    Json headers = Json::object();
    // The ${...} text is written out as it stands and nothing expands it here, so the copied file
    // names a variable instead of holding a key.
    headers["X-API-Key"] = "${TAVRIK_API_KEY}";
    headers["X-Tavrik-Project"] = "<project id>";
    Json server = Json::object();
    server["type"] = "http";
    server["url"] = endpoint(apiBase).toStdString();
    server["headers"] = headers;
    Json servers = Json::object();
    servers["tavrik"] = server;
    Json config = Json::object();
    config["mcpServers"] = servers;
    // Building the object and dumping it leaves quoting and escaping to the JSON library; the
    // argument indents each level by two spaces.
    return QString::fromStdString(config.dump(2));
}

void McpSection::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    m_intro->setText(l10n.mcpIntro());
    m_step1->setText(l10n.mcpStepCreateKey());
    m_step2->setText(l10n.mcpStepRunCommand());
    m_heading->setText(l10n.mcpPerRepository());
    m_repoText->setText(l10n.mcpPerRepositoryExplanation());
    m_ids->setText(l10n.mcpIds());
    m_command->setCopyTooltip(l10n.copy());
    m_config->setCopyTooltip(l10n.copy());
}

} // namespace tavrik::ui
