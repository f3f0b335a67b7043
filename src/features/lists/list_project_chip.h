#pragma once

#include <QAbstractButton>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The project that a list belongs to, beside the list's name: a star when the list is the project's main
// list, else a folder, in the project's colour, then the project's name. Shows nothing while the project
// is unknown; a tap opens the project.
class ListProjectChip final : public QAbstractButton {
    Q_OBJECT
public:
    ListProjectChip(AppServices& appServices, const QString& projectId, bool projectMain,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppServices& m_appServices;
    QString m_projectId;
    bool m_projectMain;
    QColor m_color;
};

} // namespace tavrik::ui
