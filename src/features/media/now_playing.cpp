/*
 * Draws the transport strip for the window's media player and puts it above or below the content.
 * The bar keeps no playback state of its own: clicks and slider drags go to the MediaPlayer, and
 * the player's change signals lead back to refresh methods that read the player afresh. A change
 * of language or theme runs refreshTexts, which ends by refreshing the play button and the
 * progress as well. The scope makes the bar on first need and moves it between two layout slots as
 * its width crosses the limit.
 */
#include "features/media/now_playing.h"

#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/media/media_icons.h"
#include "features/shared/plain_tool_tip.h"
#include "features/shared/progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tavrik::ui {

namespace {

constexpr int controlIcon = 22;
constexpr int playIcon = 34;

QToolButton* iconButton(QWidget* parent, int size)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(size, size));
    return button;
}

// QFont takes whole pixels only, so fractions are rounded: 12.5 gives 13 and 10.5 gives 11.
QFont pixelFont(const QFont& base, qreal pixels, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace

QString formatPlayTime(std::optional<qint64> ms)
{
    if (!ms)
        return QStringLiteral("\u2013:\u2013\u2013");
    // A negative time counts as zero and part seconds are cut off: 59999 reads "0:59", and 3725000
    // reads "62:05".
    const qint64 seconds = std::max<qint64>(0, *ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

NowPlayingBar::NowPlayingBar(MediaPlayer& player, Localization& localization, bool atTop, QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_localization(localization)
    , m_atTop(atTop)
    , m_back(iconButton(this, controlIcon))
    , m_playStack(new QStackedWidget(this))
    , m_play(iconButton(m_playStack, playIcon))
    , m_forward(iconButton(this, controlIcon))
    , m_title(new BidiText(QString(), this))
    , m_position(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_duration(new QLabel(this))
    , m_stop(iconButton(this, controlIcon))
{
    setFixedHeight(barHeight);
    // paintEvent fills the whole rectangle itself.
    setAutoFillBackground(false);
    m_playStack->addWidget(m_play);
    m_playStack->addWidget(new ProgressCircle(22, m_playStack));
    // One size for both pages, 34 + 8 = 42 pixels square, so the row does not shift when the
    // spinner takes the button's place.
    m_playStack->setFixedSize(playIcon + 8, playIcon + 8);
    m_title->setMaxLines(1);
    m_title->setFont(pixelFont(font(), 12.5, QFont::DemiBold));
    for (QLabel* time : {m_position, m_duration}) {
        time->setTextFormat(Qt::PlainText);
        time->setFont(pixelFont(font(), 10.5, QFont::Normal));
        // Room for three-digit minutes, so the slider between the two times keeps its width when a
        // time grows from "9:59" to "10:00".
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(QStringLiteral("000:00")));
        time->setAlignment(Qt::AlignCenter);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_title);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_position);
    progress->addWidget(m_slider, 1);
    progress->addWidget(m_duration);
    texts->addLayout(progress);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(2);
    row->addWidget(m_back);
    row->addWidget(m_playStack);
    row->addWidget(m_forward);
    row->addLayout(texts, 1);
    row->addWidget(m_stop);

    connect(m_back, &QToolButton::clicked, this, [this] { m_player.skip(-10); });
    connect(m_play, &QToolButton::clicked, this, [this] { m_player.playPause(); });
    connect(m_forward, &QToolButton::clicked, this, [this] { m_player.skip(10); });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_player.stop(); });
    // The slider's range is in milliseconds, so its value is passed on as it is. refreshProgress
    // blocks the slider's signals while it moves the handle, so playback progress does not come
    // back here as a seek.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
        if (m_slider->isEnabled())
            m_player.seek(value);
    });
    connect(&m_player, &MediaPlayer::currentIdChanged, this, &NowPlayingBar::followCurrent);
    connect(&m_player, &MediaPlayer::titleChanged, this, &NowPlayingBar::refreshTexts);
    connect(&m_player, &MediaPlayer::durationChanged, this, &NowPlayingBar::refreshProgress);
    connect(&m_player, &MediaPlayer::positionChanged, this, &NowPlayingBar::refreshProgress);
    connect(&m_player, &MediaPlayer::stateChanged, this, &NowPlayingBar::refreshPlayButton);
    connect(&m_localization, &Localization::changed, this, &NowPlayingBar::refreshTexts);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &NowPlayingBar::refreshTexts);
    refreshTexts();
    // The player may have become current before these connections existed, as when the scope makes
    // the bar in answer to currentIdChanged; the visibility is therefore set here once without
    // waiting for a signal.
    followCurrent();
}

// Changes only the edge on which the hairline is painted; moving the widget within the layout is
// the work of NowPlayingScope::place.
void NowPlayingBar::setAtTop(bool atTop)
{
    if (atTop == m_atTop)
        return;
    m_atTop = atTop;
    update();
}

QString NowPlayingBar::titleText() const
{
    // refreshTexts gives the tool tip the same title, passed through plainToolTip, so the result
    // is the title in that form.
    return m_title->toolTip();
}

QString NowPlayingBar::positionText() const
{
    return m_position->text();
}

QString NowPlayingBar::durationText() const
{
    return m_duration->text();
}

bool NowPlayingBar::showsSpinner() const
{
    // The stack has two pages, and the one that is not the play button is the progress circle.
    return m_playStack->currentWidget() != m_play;
}

void NowPlayingBar::followCurrent()
{
    // A hidden widget takes no room in its layout, so the content gets the bar's height back.
    setVisible(m_player.currentId().has_value());
    refreshTexts();
}

void NowPlayingBar::refreshTexts()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const QColor ink = AppColors::neutral700();
    // An icon gets its colour when it is made, so a theme change needs new icons and not just a
    // repaint.
    m_back->setIcon(makeMediaIcon(MediaIcon::back10, ink, controlIcon));
    m_back->setToolTip(l10n.mediaBack10());
    m_forward->setIcon(makeMediaIcon(MediaIcon::forward10, ink, controlIcon));
    m_forward->setToolTip(l10n.mediaForward10());
    m_stop->setIcon(makeMediaIcon(MediaIcon::close, ink, controlIcon));
    m_stop->setToolTip(l10n.mediaStopPlaying());
    for (QToolButton* button : {m_back, m_forward, m_stop})
        button->setAccessibleName(button->toolTip());
    // An item without a title shows the label of the play button instead, in the language now in
    // use.
    const QString title = m_player.title().isEmpty() ? l10n.mediaPlayRecording() : m_player.title();
    m_title->setText(title);
    m_title->setToolTip(plainToolTip(title));
    // Both time labels share one palette, changed in the text colour alone.
    QPalette palette = m_position->palette();
    palette.setColor(QPalette::WindowText, AppColors::neutral500());
    m_position->setPalette(palette);
    m_duration->setPalette(palette);
    refreshPlayButton();
    refreshProgress();
}

void NowPlayingBar::refreshPlayButton()
{
    const AudioState state = m_player.state();
    // While the player loads or buffers, the spinner covers the play button, so it cannot be
    // clicked; the button's icon and texts are still brought up to date below for when it returns.
    const bool waiting =
        state.processing == AudioProcessing::loading || state.processing == AudioProcessing::buffering;
    m_playStack->setCurrentIndex(waiting ? 1 : 0);
    // An item at its end shows the play sign even if its state still says playing.
    const bool playing = state.playing && state.processing != AudioProcessing::completed;
    const AppLocalizations& l10n = m_localization.l10n();
    m_play->setIcon(
        makeMediaIcon(playing ? MediaIcon::pause : MediaIcon::play, AppColors::current().accent, playIcon));
    m_play->setToolTip(playing ? l10n.mediaPause() : l10n.mediaPlayRecording());
    m_play->setAccessibleName(m_play->toolTip());
}

void NowPlayingBar::refreshProgress()
{
    const qint64 position = m_player.position();
    const std::optional<qint64> duration = m_player.duration();
    m_position->setText(formatPlayTime(position));
    m_duration->setText(formatPlayTime(duration));
    // Holds until the method returns, so neither the new range nor the new value is announced to
    // listeners of the slider.
    const QSignalBlocker quiet(m_slider);
    if (duration && *duration > 0) {
        m_slider->setEnabled(true);
        // QSlider counts in int. A day, 86400000 ms, fits; a length above the largest int is
        // capped there and does not wrap to a negative number.
        m_slider->setRange(0, int(std::min<qint64>(*duration, std::numeric_limits<int>::max())));
        // During a drag the handle belongs to the user, and only the position label goes on
        // following playback. Otherwise the position is kept within the range: 5200 in an item of
        // 5000 puts the handle at 5000.
        if (!m_slider->isSliderDown())
            m_slider->setValue(int(std::clamp<qint64>(position, 0, m_slider->maximum())));
    } else {
        // Without a length there is nothing to seek within, so the slider rests at the start of a
        // token range, disabled.
        m_slider->setEnabled(false);
        m_slider->setRange(0, 1);
        m_slider->setValue(0);
    }
}

void NowPlayingBar::paintEvent(QPaintEvent*)
{
    // A raised strip: the surface with a hairline on the side that faces the content.
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface());
    QColor line = AppColors::neutral400();
    line.setAlphaF(0.5);
    // The content lies below a bar at the top, so the line is the bar's last pixel row, 57 of a
    // height of 58; for a bar at the bottom it is row 0.
    const int y = m_atTop ? height() - 1 : 0;
    painter.fillRect(QRect(0, y, width(), 1), line);
}

NowPlayingScope::NowPlayingScope(MediaPlayer& player, Localization& localization, QWidget* child,
                                 QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_localization(localization)
    , m_child(child)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The scope takes ownership of the child, which gets all the height the bar leaves because of
    // its stretch of 1.
    child->setParent(this);
    column->addWidget(child, 1);
    // Made when something first plays: most sessions never show the bar, and laying out its texts is a
    // noticeable part of starting the window.
    connect(&player, &MediaPlayer::currentIdChanged, this, [this] {
        if (m_player.currentId())
            bar();
    });
    // An item that is already current announced itself before the connection above was made.
    if (player.currentId())
        bar();
}

NowPlayingBar* NowPlayingScope::bar()
{
    if (!m_bar) {
        m_bar = new NowPlayingBar(m_player, m_localization, true, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_bar);
        // The bar goes into the top slot first and is moved at once if the scope is wide. This
        // call is needed because resizeEvent skips placing while there is no bar.
        place(width() < topBelowWidth);
    }
    return m_bar;
}

void NowPlayingScope::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bar)
        place(event->size().width() < topBelowWidth);
}

void NowPlayingScope::place(bool atTop)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The column holds just the bar and the child, so index 0 is above the child and 1 below it. A
    // width of 759 gives 0, and 760 gives 1.
    const int wanted = atTop ? 0 : 1;
    // Resizing calls this often, and the layout is touched only when the side changes. The bar is
    // taken out before it is inserted, so that index 1 then means after the child.
    if (column->indexOf(m_bar) != wanted) {
        column->removeWidget(m_bar);
        column->insertWidget(wanted, m_bar);
    }
    m_bar->setAtTop(atTop);
}

} // namespace tavrik::ui
