/*
 * Hides a change of theme behind a snapshot of the window that fades from opaque to clear in 200
 * ms. start() replaces a running fade with a new one, and the window owns the label as its child.
 */
#include "core/theme/theme_cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace tavrik::ui {

void ThemeCrossFade::start(QWidget& window)
{
    // A fade still running shows colours older than the window's: start again from the window as it is.
    delete window.findChild<ThemeCrossFade*>(QString(), Qt::FindDirectChildrenOnly);
    new ThemeCrossFade(window);
}

ThemeCrossFade::ThemeCrossFade(QWidget& window)
    : QLabel(&window)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("themeCrossFade"));
    // The label is still hidden here, so the picture does not contain it.
    setPixmap(window.grab());
    setGeometry(window.rect());
    // Clicks reach the controls underneath during the fade.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity);
    m_animation->setDuration(static_cast<int>(duration.count()));
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [opacity](const QVariant& value) { opacity->setOpacity(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    show();
    // Puts the picture above the window's other children; otherwise their new colours would show
    // through at once.
    raise();
    m_animation->start();
}

} // namespace tavrik::ui
