#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;

namespace tavrik::ui {

class CodeBox;
class Localization;

// How to connect the coding assistant to the server's built-in MCP endpoint with one of the user's API
// keys: fixed texts and two snippets that carry the server address.
class McpSection final : public QWidget {
    Q_OBJECT
public:
    McpSection(const QUrl& apiBase, Localization& localization, QWidget* parent = nullptr);

    // The API base followed by "/mcp/".
    static QString endpoint(const QUrl& apiBase);
    static QString addCommand(const QUrl& apiBase);
    static QString repoConfig(const QUrl& apiBase);

    CodeBox* commandBox() const { return m_command; }
    CodeBox* configBox() const { return m_config; }

private:
    void refresh();

    Localization& m_localization;
    QLabel* m_intro;
    QLabel* m_step1;
    QLabel* m_step2;
    QLabel* m_heading;
    QLabel* m_repoText;
    QLabel* m_ids;
    CodeBox* m_command;
    CodeBox* m_config;
};

} // namespace tavrik::ui
