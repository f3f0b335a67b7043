#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace tavrik::ui {

// A closable add row for one day: it takes the focus as soon as it shows; Enter or the check button
// hands the trimmed title to the caller, which writes the item.
class QuickAdd final : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QFuture<void>(const QString& title)>;

    QuickAdd(const QString& hint, Submit onSubmit, std::function<void()> onClose, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QToolButton* submitButton() const { return m_submit; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();

    Submit m_onSubmit;
    QLineEdit* m_field;
    QToolButton* m_submit;
    QToolButton* m_close;
};

} // namespace tavrik::ui
