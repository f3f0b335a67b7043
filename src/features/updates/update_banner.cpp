/*
 * Shows an update offer, runs its installation and reports a failure, all through one set of
 * optional members. The check's answer, the progress callback, the end of an installation and the
 * "Later" button each change a member and then call refresh, which derives from them what is
 * visible. m_progress also serves as the mark of a running installation. The installer is passed
 * in as a function, and forApp supplies the real one together with the shared check.
 */
#include "features/updates/update_banner.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "core/theme/tinted_icon.h"
#include "data/api/api_client.h"
#include "data/update/program_folder.h"
#include "data/update/update_service.h"
#include "features/updates/app_update_check.h"
#include "platform/error_text.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int updateIconSize = 18;
constexpr int progressSteps = 1000;

// The text as it fits in two lines of the width, the second cut with an ellipsis when more follows.
QString twoLinesOf(const QString& whole, const QFont& font, int width)
{
    // Without a width there is nothing to fit to; a later resize cuts the text again.
    if (width <= 0)
        return whole;
    // No glyph is narrower than a pixel, so two lines hold at most this many characters: a megabyte of
    // notes is cut before it is laid out, not at every step of the download.
    qsizetype room = 2 * qsizetype(width);
    QString text = whole;
    if (text.size() > room) {
        // The cut must not part a surrogate pair. With a width of 100, room is 200; if character
        // 199 is the first half of a pair, only 199 characters are kept.
        if (text.at(room - 1).isHighSurrogate())
            --room;
        text = text.left(room) + QChar(0x2026);
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid())
        return text;
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (!second.isValid())
        return text;
    second.setLineWidth(width);
    // A third line exists only when the text runs on past the second.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (!more)
        return text;
    // Everything from the start of the second line is elided as one piece. If that line starts at
    // character 40, the first 40 stay untouched and the rest is shortened to a single width.
    const QString rest = text.mid(second.textStart());
    return text.left(second.textStart()) + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

} // namespace

UpdateBanner::UpdateBanner(QFuture<std::optional<update::AppUpdate>> check, Installer install,
                           bool packagedCopy, QWidget* parent)
    : QWidget(parent)
    , m_install(std::move(install))
    , m_packagedCopy(packagedCopy)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_notes(new QLabel(this))
    , m_packagedNote(new QLabel(QString::fromLatin1(update::packagedCopyMessage), this))
    , m_bar(new QProgressBar(this))
    , m_errorLine(new QLabel(this))
    // A single "&" would mark a shortcut letter instead of showing itself.
    , m_updateButton(new QPushButton(QStringLiteral("Update && restart"), this))
    , m_later(new QToolButton(this))
{
    setObjectName(QStringLiteral("updateBanner"));
    setAttribute(Qt::WA_StyledBackground);
    for (QLabel* label : {m_title, m_notes, m_packagedNote, m_errorLine}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_title->setObjectName(QStringLiteral("updateTitle"));
    m_notes->setObjectName(QStringLiteral("updateNotes"));
    m_errorLine->setObjectName(QStringLiteral("updateError"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_updateButton->setObjectName(QStringLiteral("textButton"));
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_later->setToolTip(QStringLiteral("Later"));
    m_later->setAutoRaise(true);
    m_later->setIconSize(QSize(updateIconSize, updateIconSize));
    m_icon->setFixedSize(updateIconSize, updateIconSize);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    for (QWidget* line :
         std::initializer_list<QWidget*>{m_title, m_notes, m_packagedNote, m_bar, m_errorLine})
        text->addWidget(line);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(m_updateButton, 0, Qt::AlignVCenter);
    row->addWidget(m_later, 0, Qt::AlignTop);

    connect(m_updateButton, &QPushButton::clicked, this, &UpdateBanner::install);
    // This only hides the banner: an installation under way goes on, and as nothing clears
    // m_dismissed, a later failure does not bring the banner back.
    connect(m_later, &QToolButton::clicked, this, [this] {
        m_dismissed = true;
        refresh();
    });
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &UpdateBanner::restyle);
    restyle();
    refresh();
    // With the banner as context, the answer is handled in its thread and dropped if the banner is
    // destroyed first. A check that fails with an exception skips this step, so no offer appears.
    check.then(this, [this](const std::optional<update::AppUpdate>& found) {
        if (found)
            offer(*found);
    });
}

UpdateBanner* UpdateBanner::forApp(AppServices& appServices, QWidget* parent)
{
    auto* banner = new UpdateBanner(
        appUpdateCheck(appServices.apiClientProvider.read().baseUrl()),
        [](const update::AppUpdate& found, update::ProgressCallback progress) {
            return update::UpdateService::install(found, std::move(progress), QCoreApplication::instance());
        },
        update::UpdateService::isPackagedCopy(), parent);
    // Reading the failure does not clear it, so each banner made in this process shows it.
    if (const auto& failure = updateFailureAtStart())
        banner->showFailure(appServices.localizationProvider.read().l10n().updateFailed(*failure));
    return banner;
}

void UpdateBanner::showFailure(const QString& text)
{
    m_error = text;
    refresh();
}

void UpdateBanner::offer(const update::AppUpdate& update)
{
    m_update = update;
    refresh();
}

void UpdateBanner::install()
{
    // A set m_progress means an installation is already running, and a second one must not start
    // beside it.
    if (!m_update || m_progress)
        return;
    // Zero stands for "started, nothing known yet", which refresh shows as a busy bar until the
    // first fraction arrives.
    m_progress = 0.0;
    m_error.reset();
    refresh();
    // The installer holds the progress callback and may outlive the banner, so the callback looks
    // through a guarded pointer before touching it.
    QPointer<UpdateBanner> self(this);
    m_install(*m_update, [self](double fraction) {
        if (!self)
            return;
        self->m_progress = fraction;
        self->refresh();
    }).then(this, [this](QFuture<void> done) {
        // A successful installation ends the program; only a failure comes back here.
        try {
            // The continuation takes the future itself so that it also runs after a failure. The
            // future is finished by now, so this does not block; it rethrows the stored exception.
            done.waitForFinished();
            return;
        } catch (...) {
            m_error = errorText(std::current_exception());
        }
        // With the progress gone and m_update still set, refresh shows the button again and the
        // user can retry.
        m_progress.reset();
        refresh();
    });
}

void UpdateBanner::refresh()
{
    // An error alone is enough to show the banner, but a dismissal outweighs both.
    setVisible((m_update || m_error) && !m_dismissed);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
    if (!m_update) {
        // A failure reported before any offer shows alone.
        if (m_error) {
            for (QWidget* offerPart :
                 std::initializer_list<QWidget*>{m_title, m_notes, m_packagedNote, m_bar, m_updateButton})
                offerPart->hide();
        }
        return;
    }
    m_title->show();
    m_title->setText(QStringLiteral("Version %1 is available").arg(m_update->version));
    fitNotes();
    m_notes->setVisible(!m_update->notes.isEmpty());
    m_packagedNote->setVisible(m_packagedCopy);
    m_bar->setVisible(m_progress.has_value());
    // A range of 0 to 0 makes Qt draw a busy bar. Above zero the fraction is scaled to whole
    // steps, so 0.25 becomes 250 of 1000.
    if (m_progress && *m_progress <= 0.0) {
        m_bar->setRange(0, 0);
    } else if (m_progress) {
        m_bar->setRange(0, progressSteps);
        m_bar->setValue(static_cast<int>(*m_progress * progressSteps));
    }
    // The button is hidden during an installation, and for good in a packaged copy, where the note
    // stands instead.
    m_updateButton->setVisible(!m_progress && !m_packagedCopy);
}

void UpdateBanner::restyle()
{
    const QColor background = AppColors::accent100();
    const QColor foreground = AppColors::accent700();
    setStyleSheet(QStringLiteral("#updateBanner { background: %1; border-radius: 8px; }"
                                 "QLabel { color: %2; font-size: 11.5px; }"
                                 "#updateTitle { font-size: 13px; font-weight: bold; }"
                                 "#updateError { color: %3; }"
                                 "QPushButton { color: %2; }")
                      .arg(background.name(), foreground.name(), errorRed.name()));
    // The icons are pixmaps already painted in the accent colour, which the style sheet cannot
    // change, so they are made anew at each theme change.
    m_icon->setPixmap(tintedIcon(QStringLiteral(":/assets/icons/new_release.svg"), foreground, updateIconSize,
                                 devicePixelRatioF()));
    m_later->setIcon(QIcon(tintedIcon(QStringLiteral(":/assets/icons/close.svg"), foreground, updateIconSize,
                                      devicePixelRatioF())));
}

void UpdateBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitNotes();
}

// Cuts from the whole notes in m_update each time, not from the label's text: that may already be
// shortened, and a wider banner could not regain the lost words.
void UpdateBanner::fitNotes()
{
    if (m_update)
        m_notes->setText(twoLinesOf(m_update->notes, m_notes->font(), m_notes->width()));
}

} // namespace tavrik::ui
