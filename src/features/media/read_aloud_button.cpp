/*
 * Shows a button that starts and stops reading aloud, in one of two looks. The player alone holds
 * the state: whenever playing, the language or the theme changes, the inner button is made anew
 * from what the player reports, so a tap never alters the look directly. Failures to play come
 * back through the future as exceptions, and those with a useful explanation become a toast.
 */
#include "features/media/read_aloud_button.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/media/media_icons.h"
#include "features/media/tts_player.h"
#include "features/shared/section_bar.h"
#include "features/shared/toast.h"
#include "platform/continue_on.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tavrik::ui {

namespace {

constexpr int readAloudIconSize = 20;

} // namespace

ReadAloudButton::ReadAloudButton(AppServices& appServices, std::function<QStringList()> texts,
                                 bool asBarButton, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_texts(std::move(texts))
    , m_asBarButton(asBarButton)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&appServices.ttsPlayer(), &TtsPlayer::playingChanged, this, &ReadAloudButton::rebuild);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ReadAloudButton::rebuild);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &ReadAloudButton::rebuild);
    rebuild();
}

void ReadAloudButton::rebuild()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const bool playing = m_appServices.ttsPlayer().playing();
    const QString label = playing ? l10n.readAloudStop() : l10n.readAloud();
    // Asked before the old button is replaced; the new one gets the focus back at the end, so
    // keyboard users can press again without searching for it.
    const bool hadFocus = m_button && m_button->hasFocus();
    QAbstractButton* made;
    if (m_asBarButton) {
        // The section bar's buttons take their icon and state when made.
        made = new BarButton(
            playing ? Icon::stop : Icon::voice, label, [this] { onTap(); }, playing, this);
    } else {
        auto* tool = new QToolButton(this);
        tool->setAutoRaise(true);
        tool->setCursor(Qt::PointingHandCursor);
        tool->setIconSize(QSize(readAloudIconSize, readAloudIconSize));
        tool->setIcon(makeMediaIcon(playing ? MediaIcon::stopCircle : MediaIcon::speaker,
                                    playing ? AppColors::current().accent : AppColors::neutral700(),
                                    readAloudIconSize));
        connect(tool, &QToolButton::clicked, this, &ReadAloudButton::onTap);
        made = tool;
    }
    made->setToolTip(label);
    made->setAccessibleName(label);
    if (m_button) {
        // replaceWidget hands back the old layout item, which the caller must delete; the old
        // button itself is not deleted by it.
        delete layout()->replaceWidget(m_button, made);
        // Deferred because this may run inside that button's own click: a tap stops the player,
        // whose playingChanged leads here.
        m_button->deleteLater();
    } else {
        layout()->addWidget(made);
    }
    m_button = made;
    if (hadFocus)
        m_button->setFocus();
}

void ReadAloudButton::onTap()
{
    TtsPlayer& player = m_appServices.ttsPlayer();
    // Asks the player and not the button's look, so a tap on any such button stops a reading
    // started from another.
    if (player.playing()) {
        player.stop();
        return;
    }
    // The texts are fetched now, so they are those of the moment of the tap. With no function set
    // an empty list is passed, as calling an empty std::function would throw.
    continueOn(
        this, player.play(m_texts ? m_texts() : QStringList()), [] {},
        [this](std::exception_ptr error) {
            const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
            try {
                // The type behind an exception_ptr can be told only by throwing it again and
                // catching it.
                std::rethrow_exception(error);
            } catch (const NoAudioOutput&) {
                Toast::show(this, l10n.mediaNoAudioOutput(), {}, Toast::defaultDuration,
                            &m_appServices.timers());
            } catch (const NoSpeechEngine&) {
                Toast::show(this, l10n.readAloudNoSpeechEngine(), {}, Toast::defaultDuration,
                            &m_appServices.timers());
            } catch (...) {
                // Other failures end the reading and the button shows "Read aloud" again.
            }
        });
}

} // namespace tavrik::ui
