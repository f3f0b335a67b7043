#pragma once

#include <QDialog>
#include <QFuture>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class ProgressCircle;
class PublicLinkController;

// Publishes one task, note or list ("task", "note" or "list") as a read-only web page, or withdraws it.
// Modal over the context's window; completes when it closes.
QFuture<void> showPublicLinkDialog(QWidget* context, AppServices& appServices, const QString& id,
                                   const QString& kind, const QString& title);

// The dialog that showPublicLinkDialog opens.
class PublicLinkDialog final : public QDialog {
    Q_OBJECT
public:
    PublicLinkDialog(AppServices& appServices, const QString& id, const QString& kind, const QString& title,
                     QWidget* parent);
    ~PublicLinkDialog() override;

    PublicLinkController& controller() const { return *m_controller; }
    QLabel* errorLine() const { return m_error; }
    QLabel* notShared() const { return m_notShared; }
    QPlainTextEdit* address() const { return m_address; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* openButton() const { return m_open; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* closeButton() const { return m_close; }

private:
    void redraw();
    void copy();

    PublicLinkController* m_controller;
    ProgressCircle* m_spinner;
    QLabel* m_notShared;
    QWidget* m_linkArea;
    QPlainTextEdit* m_address;
    QPushButton* m_copy;
    QPushButton* m_open;
    QPushButton* m_stop;
    QLabel* m_error;
    QPushButton* m_close;
    QPushButton* m_create;
    QString m_linkCopied;
};

} // namespace tavrik::ui
