#pragma once

#include "data/update/app_update.h"
#include "data/update/update_installer.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The home screen's offer of a newer build: "Update & restart" downloads and installs it, showing
// the download's progress and, when it fails, the reason with the button back. "Later" hides it for
// the life of this banner. It takes no room while the check runs, finds nothing, or after "Later".
// A copy from the system's package manager is told where its updates come from instead. An update that
// failed before the program started again is reported in the error line.
class UpdateBanner final : public QWidget {
    Q_OBJECT
public:
    using Installer = std::function<QFuture<void>(const update::AppUpdate&, update::ProgressCallback)>;

    UpdateBanner(QFuture<std::optional<update::AppUpdate>> check, Installer install, bool packagedCopy,
                 QWidget* parent = nullptr);
    // The running program's banner: the process's one check against the server, and its installer.
    static UpdateBanner* forApp(AppServices& appServices, QWidget* parent);

    // Shows why an installation failed, also when no update is offered.
    void showFailure(const QString& text);

    // The download's fraction while an installation runs; none otherwise.
    std::optional<double> progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void offer(const update::AppUpdate& update);
    void fitNotes();
    void install();
    void refresh();
    void restyle();

    Installer m_install;
    bool m_packagedCopy;
    std::optional<update::AppUpdate> m_update;
    std::optional<double> m_progress;
    std::optional<QString> m_error;
    bool m_dismissed = false;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_notes;
    QLabel* m_packagedNote;
    QProgressBar* m_bar;
    QLabel* m_errorLine;
    QPushButton* m_updateButton;
    QToolButton* m_later;
};

} // namespace tavrik::ui
