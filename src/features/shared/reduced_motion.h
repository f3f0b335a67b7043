#pragma once

#include <QObject>

class QProcess;

namespace tavrik::ui {

// Whether the desktop asks applications to keep still. Moving illustrations and confetti follow it.
class ReducedMotion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isReduced() const = 0;

signals:
    void changed();
};

// GNOME's "enable-animations" key of org.gnome.desktop.interface, read through gsettings and followed
// while the application runs. Without gsettings, or on other desktops, animation is allowed.
class GnomeReducedMotion final : public ReducedMotion {
    Q_OBJECT
public:
    explicit GnomeReducedMotion(QObject* parent = nullptr);
    ~GnomeReducedMotion() override;
    bool isReduced() const override { return m_reduced; }

private:
    void setEnabled(const QByteArray& answer);
    void readAnswer();

    bool m_reduced = false;
    QProcess* m_monitor = nullptr;
};

} // namespace tavrik::ui
