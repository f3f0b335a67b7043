#pragma once

#include <QLabel>

namespace tavrik::ui {

class Localization;

// "Version " and the application's version, small and centred; hidden while the version is empty.
class AppVersionLabel final : public QLabel {
    Q_OBJECT
public:
    explicit AppVersionLabel(Localization& localization, QString version = {}, QWidget* parent = nullptr);

private:
    void refresh();

    Localization& m_localization;
    QString m_version;
};

} // namespace tavrik::ui
