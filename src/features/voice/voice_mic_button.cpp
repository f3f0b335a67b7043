/*
 * Draws a round toggle whose look follows setRecording(); a click does not change it, so the owner
 * must call setRecording() when the recording really starts or stops. The colour in m_colour is
 * what gets painted, and the animation moves it towards lookColour() while the icon changes at
 * once.
 */
#include "features/voice/voice_mic_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/keyboard_focus.h"
#include "features/shared/motion_environment.h"
#include "features/shared/reduced_motion.h"
#include "features/shared/icons.h"
#include "features/voice/voice_icons.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tavrik::ui {

namespace {

const QColor recordingRed(0xE5, 0x39, 0x35);

} // namespace

VoiceMicButton::VoiceMicButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("voiceMicButton"));
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setProperty(accentFilledProperty, true);
    m_colour = lookColour();
    m_fade->setDuration(fadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_colour = value.value<QColor>();
        update();
    });
}

QColor VoiceMicButton::lookColour() const
{
    return m_recording ? recordingRed : AppColors::current().accent;
}

void VoiceMicButton::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    m_fade->stop();
    // Without motion, or with nobody to see it, the final colour is set directly.
    if (motionReduced() || !isVisible()) {
        m_colour = lookColour();
        update();
        return;
    }
    // Starts from the colour now on screen, so a change back in the middle of a fade does not
    // jump.
    m_fade->setStartValue(m_colour);
    m_fade->setEndValue(lookColour());
    m_fade->start();
}

void VoiceMicButton::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is excluded, or holding Enter would start and stop over and over.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void VoiceMicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // One pixel in on each side, a 70-pixel circle in the 72-pixel button, keeps the smoothed edge
    // from being clipped.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    const QPixmap icon = m_recording ? shapePixmap(voiceIcons::stop, Qt::white, iconSize, devicePixelRatioF())
                                     : iconPixmap(Icon::microphone, Qt::white, iconSize, devicePixelRatioF());
    const QPoint corner((width() - iconSize) / 2, (height() - iconSize) / 2);
    painter.drawPixmap(corner, icon);
}

} // namespace tavrik::ui
