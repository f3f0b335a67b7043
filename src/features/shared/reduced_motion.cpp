#include "features/shared/reduced_motion.h"

#include "platform/process/end_with_parent.h"

#include <QProcess>

namespace tavrik::ui {

namespace {
const QStringList schemaKey{QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations")};
} // namespace

GnomeReducedMotion::GnomeReducedMotion(QObject* parent)
    : ReducedMotion(parent)
{
    // The first answer comes from "get"; "monitor" only reports later changes, one line each.
    auto* first = new QProcess(this);
    connect(first, &QProcess::finished, this, [this, first] {
        if (first->exitStatus() == QProcess::NormalExit && first->exitCode() == 0)
            setEnabled(first->readAllStandardOutput());
        first->deleteLater();
    });
    connect(first, &QProcess::errorOccurred, first, &QObject::deleteLater);
    process::endWithParent(*first);
    first->start(QStringLiteral("gsettings"), QStringList{QStringLiteral("get")} + schemaKey);

    m_monitor = new QProcess(this);
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, &GnomeReducedMotion::readAnswer);
    // Killed when this object goes; a process that ends without destroying it takes the monitor along.
    process::endWithParent(*m_monitor);
    m_monitor->start(QStringLiteral("gsettings"), QStringList{QStringLiteral("monitor")} + schemaKey);
}

GnomeReducedMotion::~GnomeReducedMotion()
{
    // The monitor never ends by itself.
    m_monitor->kill();
    m_monitor->waitForFinished(1000);
}

void GnomeReducedMotion::readAnswer()
{
    while (m_monitor->canReadLine())
        setEnabled(m_monitor->readLine());
}

void GnomeReducedMotion::setEnabled(const QByteArray& answer)
{
    // "get" answers "false"; "monitor" answers "enable-animations: false".
    const bool reduced = answer.trimmed().endsWith("false");
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    emit changed();
}

} // namespace tavrik::ui
