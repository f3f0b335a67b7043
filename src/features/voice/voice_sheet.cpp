/*
 * Shows the state of a VoiceSheetController and passes the user's actions back to it. Clicks and
 * edits call the controller, its changed() signal runs refresh(), and refresh() sets texts,
 * visibility and the current page anew from what the controller says. The body switches between a
 * microphone page, a busy page and a review page according to the stage. The functions at the end
 * put the sheet into a BottomSheet and return a future that finishes when it closes.
 */
#include "features/voice/voice_sheet.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/async_view.h"
#include "features/media/media_play_button.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/voice/elapsed_time.h"
#include "features/voice/voice_icons.h"
#include "features/voice/voice_mic_button.h"
#include "l10n/gen/app_localizations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int voiceSideSpace = 20;

// Plain text is forced because a label would otherwise guess, and could take a text with angle
// brackets for markup.
QLabel* plainLabel(QWidget* parent, int pixelSize, bool bold = false)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

void muteLabel(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::neutral500().name()));
}

QPushButton* styledButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The controller is made first because the page builders connect to it, and the widgets are all
// built before the closing refresh(), which touches nearly every one of them.
VoiceSheet::VoiceSheet(AppServices& appServices, VoiceTarget target, VoiceSheetOpening opening,
                       QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new VoiceSheetController(appServices, std::move(target), std::move(opening), this))
{
    setObjectName(QStringLiteral("voiceSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(voiceSideSpace, 16, voiceSideSpace, voiceSideSpace);
    column->setSpacing(8);
    m_title = plainLabel(this, 15, true);
    m_title->setObjectName(QStringLiteral("voiceSheetTitle"));
    // The helper gives only a demi-bold weight; the title is to be fully bold.
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    column->addWidget(m_title);
    m_hint = plainLabel(this, 12);
    m_hint->setObjectName(QStringLiteral("voiceSheetHint"));
    m_hint->setWordWrap(true);
    muteLabel(m_hint);
    column->addWidget(m_hint);

    // Created before the pages, since the builders use it as their parent.
    m_body = new QStackedWidget(this);
    m_micPage = buildMicPage();
    m_busyPage = new BusyPage(28, m_body);
    m_busyPage->layout()->setContentsMargins(0, 12, 0, 12);
    m_reviewPage = buildReviewPage();
    m_body->addWidget(m_micPage);
    m_body->addWidget(m_busyPage);
    m_body->addWidget(m_reviewPage);
    column->addWidget(m_body);

    m_saveForLater = styledButton(QStringLiteral("textButton"), this);
    m_saveForLater->setIcon(shapeIcon(voiceIcons::cloudUpload, AppColors::current().accent, 18));
    connect(m_saveForLater, &QPushButton::clicked, m_controller, &VoiceSheetController::saveForLater);
    column->addWidget(m_saveForLater, 0, Qt::AlignLeading);
    m_error = plainLabel(this, 12);
    m_error->setObjectName(QStringLiteral("voiceSheetError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(errorRed.name()));
    column->addWidget(m_error);

    connect(m_controller, &VoiceSheetController::changed, this, &VoiceSheet::refresh);
    // Setting the text again would move the cursor to the start and clear the undo history, so an
    // editor that already holds it is left alone.
    connect(m_controller, &VoiceSheetController::transcriptReplaced, this, [this](const QString& text) {
        if (m_transcript->toPlainText() != text)
            m_transcript->setPlainText(text);
    });
    // Brings in a transcript the controller was opened with, which was there before the signal
    // above was connected.
    m_transcript->setPlainText(m_controller->transcript());
    // The captions are set in refresh() and not in the builders, so a change of language needs
    // nothing more than another run.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &VoiceSheet::refresh);
    refresh();
}

QWidget* VoiceSheet::buildMicPage()
{
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    m_mic = new VoiceMicButton(page);
    // This page is shown only when idle or recording, so anything but recording means a new start.
    connect(m_mic, &QAbstractButton::clicked, this, [this] {
        if (m_controller->stage() == VoiceStage::recording)
            m_controller->stop();
        else
            m_controller->start();
    });
    column->addWidget(m_mic, 0, Qt::AlignHCenter);
    m_elapsed = plainLabel(page, 22, true);
    m_elapsed->setObjectName(QStringLiteral("voiceSheetElapsed"));
    m_elapsed->setAlignment(Qt::AlignCenter);
    column->addWidget(m_elapsed);
    // The words heard so far: a long dictation shows its start, cut with an ellipsis on the third line.
    m_words = new BidiText(QString(), page);
    m_words->setObjectName(QStringLiteral("voiceSheetWords"));
    QFont wordsFont = m_words->font();
    wordsFont.setPixelSize(13);
    m_words->setFont(wordsFont);
    m_words->setAlignment(Qt::AlignCenter);
    m_words->setMaxLines(3);
    muteLabel(m_words);
    column->addWidget(m_words);
    m_discard = styledButton(QStringLiteral("textButton"), page);
    connect(m_discard, &QPushButton::clicked, m_controller, &VoiceSheetController::discard);
    column->addWidget(m_discard, 0, Qt::AlignHCenter);
    return page;
}

QWidget* VoiceSheet::buildReviewPage()
{
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    m_transcript = new QPlainTextEdit(page);
    m_transcript->setObjectName(QStringLiteral("voiceSheetTranscript"));
    m_transcript->setTabChangesFocus(true);
    new AutoDirection(m_transcript);
    // Between two and five lines of text plus a fixed allowance for the frame: with a line spacing
    // of 18 pixels, 60 at least and 114 at most. Longer transcripts scroll.
    const int line = m_transcript->fontMetrics().lineSpacing();
    const int chrome = 24;
    m_transcript->setMinimumHeight(line * 2 + chrome);
    m_transcript->setMaximumHeight(line * 5 + chrome);
    // Each edit goes to the controller at once, so saving or extracting works on what the user
    // sees.
    connect(m_transcript, &QPlainTextEdit::textChanged, this,
            [this] { m_controller->setTranscript(m_transcript->toPlainText()); });
    column->addWidget(m_transcript);

    m_mediaRow = new QWidget(page);
    auto* media = new QHBoxLayout(m_mediaRow);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(6);
    // A layout of its own for the play button, so refreshMediaRow() can empty it without touching
    // the label and the button beside it.
    m_mediaRowHost = new QVBoxLayout;
    m_mediaRowHost->setContentsMargins(0, 0, 0, 0);
    media->addLayout(m_mediaRowHost);
    m_playOriginal = plainLabel(m_mediaRow, 12);
    muteLabel(m_playOriginal);
    media->addWidget(m_playOriginal);
    media->addStretch(1);
    m_retranscribe = styledButton(QStringLiteral("textButton"), m_mediaRow);
    connect(m_retranscribe, &QPushButton::clicked, m_controller, &VoiceSheetController::retry);
    media->addWidget(m_retranscribe);
    column->addWidget(m_mediaRow);

    m_tasksHeading = plainLabel(page, 12, true);
    m_tasksHeading->setWordWrap(true);
    column->addWidget(m_tasksHeading);
    m_tasksBox = new QWidget(page);
    m_tasksColumn = new QVBoxLayout(m_tasksBox);
    m_tasksColumn->setContentsMargins(0, 0, 0, 0);
    m_tasksColumn->setSpacing(2);
    column->addWidget(m_tasksBox);

    auto* actions = new QHBoxLayout;
    m_extract = styledButton(QStringLiteral("outlinedButton"), page);
    m_extract->setIcon(shapeIcon(voiceIcons::sparkle, AppColors::current().accent, 18));
    connect(m_extract, &QPushButton::clicked, m_controller, &VoiceSheetController::extract);
    actions->addWidget(m_extract);
    actions->addStretch(1);
    m_save = styledButton(QStringLiteral("filledButton"), page);
    connect(m_save, &QPushButton::clicked, m_controller, &VoiceSheetController::save);
    actions->addWidget(m_save);
    column->addLayout(actions);
    return page;
}

QWidget* VoiceSheet::currentBody() const
{
    return m_body->currentWidget();
}

// Depends only on the controller and the language, not on what was shown before, so it may run at
// any time and any number of times. New state that the sheet shows belongs here rather than in a
// click handler.
void VoiceSheet::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const VoiceSheetController& c = *m_controller;
    const VoiceStage stage = c.stage();
    m_title->setText(c.target().isNote ? l10n.voiceSheetTitleNote() : l10n.voiceSheetTitleTask());
    m_hint->setText(c.hint());
    switch (stage) {
    case VoiceStage::idle:
    case VoiceStage::recording:
        m_body->setCurrentWidget(m_micPage);
        break;
    case VoiceStage::uploading:
    case VoiceStage::extracting:
        m_body->setCurrentWidget(m_busyPage);
        break;
    case VoiceStage::review:
        m_body->setCurrentWidget(m_reviewPage);
        break;
    }
    // The body is as tall as the page it shows, so the sheet fits each stage.
    for (int i = 0; i < m_body->count(); ++i) {
        QWidget* page = m_body->widget(i);
        const bool shown = page == m_body->currentWidget();
        page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                            shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    // Makes the surrounding layout ask for the size again.
    m_body->updateGeometry();
    const bool recording = stage == VoiceStage::recording;
    m_mic->setRecording(recording);
    m_elapsed->setVisible(recording);
    m_elapsed->setText(elapsedTime(c.seconds()));
    // The words appear here only during a dictation; in the review the same transcript stands in
    // the editor.
    m_words->setVisible(recording && c.dictating() && !c.transcript().isEmpty());
    m_words->setText(c.transcript());
    m_discard->setVisible(recording);
    m_discard->setText(l10n.voiceDiscard());
    m_transcript->setPlaceholderText(l10n.voiceSheetTranscriptHint());

    refreshMediaRow();
    m_retranscribe->setText(l10n.voiceSheetRetranscribe());
    m_playOriginal->setText(l10n.voiceSheetPlayOriginal());
    refreshTasks();
    m_tasksHeading->setText(l10n.voiceSheetTasksFound());
    // Tasks are extracted for a task target only, so a note does not offer the button.
    const bool listTarget = !c.target().isNote;
    m_extract->setVisible(listTarget);
    // Tests whether an extraction has taken place, not whether it found anything: an empty result
    // also offers to extract again, though refreshTasks() then hides the list.
    m_extract->setText(c.extractedTasks() ? l10n.voiceSheetExtractAgain() : l10n.voiceSheetExtractTasks());
    m_extract->setEnabled(c.canExtract());
    m_save->setText(c.saveLabel());

    m_saveForLater->setVisible(c.offersSaveForLater());
    m_saveForLater->setText(l10n.voiceSheetSaveForLater());
    m_error->setVisible(c.error().has_value());
    m_error->setText(c.error().value_or(QString()));
}

// The play button belongs to one media id and is replaced only when that id changes. Other
// refreshes leave the existing button, and whatever state it has, in place.
void VoiceSheet::refreshMediaRow()
{
    const std::optional<QString>& mediaId = m_controller->mediaId();
    m_mediaRow->setVisible(mediaId.has_value());
    if (mediaId == m_shownMediaId)
        return;
    m_shownMediaId = mediaId;
    // takeAt() hands over the layout item but not its widget, so both are deleted, the widget
    // first because it is reached through the item.
    while (QLayoutItem* item = m_mediaRowHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (mediaId)
        m_mediaRowHost->addWidget(new MediaPlayButton(m_appServices, *mediaId, 22, {}, m_mediaRow));
}

// Rebuilds the check boxes only when the titles differ from those shown, and otherwise just brings
// their ticks into line. A click that leads back here through the controller therefore does not
// delete the box that is still sending its signal.
void VoiceSheet::refreshTasks()
{
    const auto& extracted = m_controller->extractedTasks();
    QStringList titles;
    if (extracted)
        for (const Json& task : *extracted)
            titles.append(textField(task, "title"));
    const bool shown = extracted && !extracted->empty();
    m_tasksHeading->setVisible(shown);
    m_tasksBox->setVisible(shown);
    if (titles != m_shownTitles || m_taskBoxes.size() != titles.size()) {
        m_shownTitles = titles;
        qDeleteAll(m_taskBoxes);
        m_taskBoxes.clear();
        for (int i = 0; i < titles.size(); ++i) {
            // "&" would otherwise make a shortcut of the next letter and vanish.
            auto* box =
                new QCheckBox(QString(titles[i]).replace(QLatin1Char('&'), QStringLiteral("&&")), m_tasksBox);
            QFont font = box->font();
            font.setPixelSize(13);
            box->setFont(font);
            // The index is the position in the extracted list, the same number that ticked()
            // holds, so two tasks with equal titles stay separate. The third box reports 2.
            connect(box, &QCheckBox::toggled, this, [this, i] { m_controller->toggleTicked(i); });
            m_tasksColumn->addWidget(box);
            m_taskBoxes.append(box);
        }
    }
    for (int i = 0; i < m_taskBoxes.size(); ++i) {
        // Without the blocker, setChecked() would emit toggled() and so call toggleTicked(),
        // changing the very choice that is being displayed.
        const QSignalBlocker quiet(m_taskBoxes[i]);
        m_taskBoxes[i]->setChecked(m_controller->ticked().contains(i));
    }
}

namespace {

// Common to all three ways of opening. The future says only that the sheet has closed, not whether
// anything was saved.
QFuture<void> openSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target,
                        VoiceSheetOpening opening)
{
    // Read before the opening is moved into the sheet, after which its contents are no longer to
    // be relied on.
    const bool uploadsAtOnce = opening.audioPath.has_value();
    auto* content = new VoiceSheet(appServices, target, std::move(opening));
    auto* sheet = new BottomSheet(context, content);
    VoiceSheetController* controller = &content->controller();
    // The controller's finish closes the sheet, and the promise waits for closed() alone, so
    // closing without a result ends the future as well.
    QObject::connect(controller, &VoiceSheetController::finished, sheet, &BottomSheet::closeSheet);
    // A QPromise cannot be copied, so the lambda shares it through a pointer. Should the sheet be
    // destroyed without closed(), the last reference goes with the connection and the future is
    // cancelled rather than left waiting.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise] { promise->finish(); });
    sheet->open();
    // Waits for the next turn of the event loop, so the sheet is open and the caller has its
    // future before the upload begins. With the controller as context, the call is dropped if the
    // controller is gone by then.
    if (uploadsAtOnce)
        QTimer::singleShot(0, controller, &VoiceSheetController::upload);
    return promise->future();
}

} // namespace

QFuture<void> showVoiceSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target)
{
    return openSheet(context, appServices, target, {});
}

// The audio path in the opening is what makes openSheet() upload without a click; ownsFile passes
// on to the controller whether the file is its own.
QFuture<void> showAudioImportSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target,
                                   const QString& audioPath, bool ownsFile)
{
    return openSheet(context, appServices, target,
                     VoiceSheetOpening{.audioPath = audioPath, .ownsAudioFile = ownsFile});
}

// Carries a transcript but no audio path, so nothing is uploaded on opening.
QFuture<void> showTranscriptSheet(QWidget* context, AppServices& appServices, const VoiceTarget& target,
                                  const QString& transcript)
{
    return openSheet(context, appServices, target, VoiceSheetOpening{.transcript = transcript});
}

VoiceSheet* openVoiceSheet(QWidget* anyWidgetOfWindow)
{
    BottomSheet* sheet = BottomSheet::openOver(anyWidgetOfWindow);
    // Null both when no sheet is open and when the open one holds some other content.
    return sheet ? qobject_cast<VoiceSheet*>(sheet->content()) : nullptr;
}

} // namespace tavrik::ui
