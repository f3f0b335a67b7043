/*
 * Declares a page widget that leaves the sign-in state to its controller and keeps mainly pointers
 * to its child widgets. build() sets those pointers once and refresh() uses them from then on.
 * Qt's parent chain owns the widgets and the controller, so none is deleted by hand.
 */
#pragma once

#include "features/auth/login_controller.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace tavrik::ui {

class Localization;
class CodeField;
class ProgressCircle;

// The page at "/login": sign-in by e-mail link, six-digit code, or Google.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    LoginScreen(LoginController::Services services, Localization& localization, QWidget* parent = nullptr);

    LoginController& controller() { return *m_controller; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    // Connected to several signals, so it has to give the same result when run repeatedly.
    void refresh();
    void copyAddress();
    // Over the sign-in page nothing of the signed-out account stays open.
    void closeOverlays();
    void askToDiscard();

    // Not owned; it must live longer than the screen.
    Localization& m_localization;
    LoginController* m_controller;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_sessionLost = nullptr;
    QLabel* m_unsent = nullptr;
    // Null unless the question is open. The box deletes itself on closing.
    QMessageBox* m_discardQuestion = nullptr;
    QLabel* m_explanation = nullptr;
    QLineEdit* m_emailField = nullptr;
    CodeField* m_codeField = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_unopened = nullptr;
    QLabel* m_unopenedText = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_copyButton = nullptr;
    // True from a copy until another address is shown.
    bool m_addressCopied = false;
    QPushButton* m_sendButton = nullptr;
    QWidget* m_orRow = nullptr;
    QLabel* m_orLabel = nullptr;
    QPushButton* m_googleButton = nullptr;
    QLabel* m_googleLabel = nullptr;
    QPushButton* m_codeButton = nullptr;
    QWidget* m_waitingRow = nullptr;
    QLabel* m_waitingLabel = nullptr;
    QPushButton* m_sendAgainButton = nullptr;
    QPushButton* m_otherAddressButton = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace tavrik::ui
