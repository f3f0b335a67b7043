#pragma once

#include "features/settings/api_keys_controller.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavrik::ui {

class CodeBox;
class Localization;

// Lists, creates and revokes the user's API keys, with an example call of the task endpoint. A new
// key's secret shows once, right after it was made; the list shows only the first characters of each.
class ApiKeysDialog final : public QDialog {
    Q_OBJECT
public:
    ApiKeysDialog(api::ApiClient& api, Localization& localization, QWidget* parent);

    ApiKeysController& controller() const { return *m_controller; }
    CodeBox* example() const { return m_example; }
    QPushButton* newKeyButton() const { return m_newKey; }
    QLabel* errorLine() const { return m_error; }
    QWidget* keyRows() const { return m_rows; }

private:
    void refresh();
    void create();
    void copy(const QString& text, const QString& message);

    Localization& m_localization;
    ApiKeysController* m_controller;
    QLabel* m_title;
    QToolButton* m_close;
    QLabel* m_explanation;
    QLabel* m_exampleHeader;
    QPushButton* m_copyExample;
    CodeBox* m_example;
    QWidget* m_secretBox;
    QLabel* m_secretText;
    CodeBox* m_secret;
    QLabel* m_error;
    QWidget* m_loading;
    QLabel* m_empty;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QPushButton* m_newKey;
};

// Opens the dialog over parent's window; it loads the keys at once.
ApiKeysDialog* showApiKeysDialog(QWidget* parent, api::ApiClient& api, Localization& localization);

} // namespace tavrik::ui
