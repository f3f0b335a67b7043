#pragma once

#include <QDialog>
#include <QFuture>

namespace tavrik::ui {

class Localization;

// "What's new in" the version, the notes as plain text, and "Close"; it sits at the window's bottom.
class ReleaseNotesSheet final : public QDialog {
    Q_OBJECT
public:
    ReleaseNotesSheet(Localization& localization, const QString& version, const QString& notes,
                      QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

QFuture<void> showReleaseNotesSheet(QWidget* parent, Localization& localization, const QString& version,
                                    const QString& notes);

} // namespace tavrik::ui
