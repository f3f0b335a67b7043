#pragma once

#include "features/drawer/drawer_profile.h"

#include <QFuture>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The round picture of the user: the image when there is one, else the initial, with a camera badge.
class AvatarView final : public QWidget {
    Q_OBJECT
public:
    explicit AvatarView(QWidget* parent = nullptr);
    void setInitial(const QString& initial);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    QString initial() const { return m_initial; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_initial;
    QImage m_image;
};

// The side panel of the main screen: who is signed in, the space switch, the screens it leads to and
// sign-out. It slides over the frame from the leading edge; Esc and a click beside it close it.
class AppDrawer final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 304;

    AppDrawer(AppServices& appServices, QWidget* parent);

    void open();
    void closeDrawer();
    bool isOpen() const { return isVisible(); }

    const DrawerProfile& shownProfile() const { return m_shown; }
    QWidget* panel() const { return m_panel; }
    // The picture sheet: "Choose a picture…" and, with a picture, "Remove picture".
    void openPictureSheet();
    void uploadPicture(const QString& path);
    void removePicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void retext();
    void loadAvatar();
    void placePanel();
    void choosePicture();
    void afterPictureChange(QFuture<void> change);
    QPushButton* entry(const QString& objectName, const QString& iconPath);

    AppServices& m_appServices;
    DrawerProfile m_shown;
    QString m_loadedAvatar;
    QWidget* m_panel;
    AvatarView* m_avatar;
    QLabel* m_name;
    QLabel* m_email;
    QWidget* m_organisationRow;
    QLabel* m_organisationIcon;
    QLabel* m_organisation;
    QToolButton* m_work;
    QToolButton* m_personal;
    QPushButton* m_review;
    QPushButton* m_people;
    QPushButton* m_myDepartment;
    QPushButton* m_archive;
    QPushButton* m_settings;
    QPushButton* m_signOut;
    QLabel* m_error;
};

} // namespace tavrik::ui
