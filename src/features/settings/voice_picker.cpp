/*
 * Shows the voices of one speech engine in a bottom sheet and lets the user choose and preview
 * them. The controller holds the state; its changed signal, a new language and a new theme all
 * lead to refresh, which reads that state anew. The rows are rebuilt only when the voice list or
 * the language has changed, otherwise their marks and preview buttons are just updated. Clicks go
 * to the controller and come back on screen through its next signal.
 */
#include "features/settings/voice_picker.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/settings/settings_rows.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/async_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

// The round mark of a voice row: filled in the accent colour when selected.
class SelectionMark final : public QWidget {
public:
    explicit SelectionMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(22, 22);
        // Clicks on the mark fall through to the tile under it, so the mark chooses the voice like
        // the rest of the tile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 22 pixel square leaves a circle 18 wide, from 2 to 20 on both axes, with its centre
        // and the white dot at (11, 11).
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::current().accent);
            painter.drawEllipse(circle);
            painter.setBrush(Qt::white);
            painter.drawEllipse(circle.center(), 3.5, 3.5);
        } else {
            painter.setPen(QPen(AppColors::neutral400(), 2));
            painter.setBrush(Qt::NoBrush);
            // A pen is centred on its path. The inset of 1 gives a path 16 wide, and the 2 pixel
            // pen adds 1 on either side, so the ring ends at the same 18 pixel edge as the filled
            // mark.
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
    }

private:
    bool m_selected = false;
};

VoiceTile::VoiceTile(QWidget* parent)
    : QWidget(parent)
{
}

VoicePicker::VoicePicker(VoicePickerController::Services services, domain::SpeechEngine engine,
                         Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_localization(localization)
    , m_controller(new VoicePickerController(std::move(services), engine, this))
{
    setObjectName(QStringLiteral("voicePicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 8);
    layout->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 20, 0);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    header->addWidget(m_title, 1);
    m_engine = new QLabel(this);
    m_engine->setTextFormat(Qt::PlainText);
    setThemedTextColor(m_engine, &AppPalette::neutral500, QStringLiteral("font-size: 12px;"));
    header->addWidget(m_engine);
    layout->addLayout(header);

    m_error = new QLabel(this);
    // The message arrives at run time; as plain text, any markup in it is shown as written.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1; padding: 0 20px;").arg(errorRed.name()));
    layout->addWidget(m_error);

    m_loading = new BusyPage(28, this);
    layout->addWidget(m_loading, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The list lies on the sheet's own surface.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_list = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(4, 0, 4, 0);
    m_rows->setSpacing(0);
    // The stretch keeps a short list at the top. It has to remain the last item, since rebuildRows
    // inserts before it and leaves it in place when clearing.
    m_rows->addStretch(1);
    m_scroll->setWidget(m_list);
    layout->addWidget(m_scroll, 1);

    connect(m_controller, &VoicePickerController::changed, this, &VoicePicker::refresh);
    connect(&localization, &Localization::changed, this, [this] {
        // A new language leaves the voice list equal, so refresh alone would keep the default
        // row's old words. Clearing the flag forces the rebuild.
        m_rowsBuilt = false;
        refresh();
    });
    // The preview buttons carry their colours in their icons.
    followTheme(this, [this] { refresh(); });
}

QList<VoiceTile*> VoicePicker::rows() const
{
    QList<VoiceTile*> tiles;
    for (int i = 0; i < m_rows->count(); ++i) {
        // The stretch has no widget; the cast of its null pointer fails, which leaves it out of
        // the result.
        if (auto* tile = qobject_cast<VoiceTile*>(m_rows->itemAt(i)->widget()))
            tiles << tile;
    }
    return tiles;
}

void VoicePicker::rebuildRows()
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The loop ends at one item, the stretch.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const AppLocalizations& l10n = m_localization.l10n();
    auto addRow = [this, &l10n](const std::optional<domain::TtsVoice>& voice) {
        auto* row = new VoiceTile(m_list);
        row->voiceId = voice ? voice->id : QString();
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        row->tile = new SettingsTile(row);
        row->tile->setTitle(voice ? voice->name : l10n.voiceDefault());
        row->tile->setSubtitle(voice ? voice->detail : l10n.voiceDefaultSubtitle());
        row->mark = new SelectionMark(row->tile);
        // Index 0 puts the mark ahead of the tile's own contents. The static cast checks nothing,
        // so this depends on the tile keeping a horizontal box layout.
        static_cast<QHBoxLayout*>(row->tile->layout())->insertWidget(0, row->mark, 0, Qt::AlignVCenter);
        rowLayout->addWidget(row->tile, 1);
        if (voice) {
            row->previewButton = new QToolButton(row);
            row->previewButton->setAutoRaise(true);
            row->previewButton->setCursor(Qt::PointingHandCursor);
            row->previewButton->setIconSize(QSize(20, 20));
            rowLayout->addWidget(row->previewButton);
            rowLayout->addSpacing(12);
            // The connection keeps its own copy, so the button does not depend on the controller's
            // list, which load clears.
            const domain::TtsVoice shown = *voice;
            connect(row->previewButton, &QToolButton::clicked, m_controller,
                    [this, shown] { m_controller->preview(shown); });
        }
        connect(row->tile, &QAbstractButton::clicked, m_controller,
                [this, voice] { m_controller->choose(voice); });
        // The last index belongs to the stretch. With the stretch alone the row goes to 0, with
        // one row present to 1, so the rows keep the order in which they are added.
        m_rows->insertWidget(m_rows->count() - 1, row);
    };
    addRow(std::nullopt);
    // Without a list, as after a failed load, the loop adds nothing and the default row stands
    // alone.
    for (const domain::TtsVoice& voice : m_controller->voices().value_or(std::vector<domain::TtsVoice>{}))
        addRow(voice);
    m_shownVoices = m_controller->voices();
    m_rowsBuilt = true;
}

void VoicePicker::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const VoicePickerController& picker = *m_controller;
    m_title->setText(l10n.settingsReadAloudVoice());
    m_engine->setText(picker.engine() == domain::SpeechEngine::elevenlabs ? l10n.voiceEngineEleven()
                                                                          : l10n.voiceEngineDevice());
    const QString error =
        picker.noAudioDevice() && picker.error().isEmpty() ? l10n.voiceNoAudioDevice() : picker.error();
    // The two messages are independent. With both, the notice about the missing device comes first
    // and the error follows on a second line; with one, that one is shown; with neither, the text
    // is empty and the line is hidden.
    m_error->setText(picker.noAudioDevice() && !picker.error().isEmpty()
                         ? l10n.voiceNoAudioDevice() + QLatin1Char('\n') + picker.error()
                         : error);
    m_error->setVisible(!m_error->text().isEmpty());
    // No list and no error counts as waiting. After a failure the scroll area is shown, so the
    // default voice can still be chosen.
    const bool loading = !picker.voices() && picker.error().isEmpty();
    m_loading->setVisible(loading);
    m_scroll->setVisible(!loading);
    if (loading)
        return;
    // Changes such as a starting preview leave the list equal, so the existing row widgets are
    // kept, and keyboard focus with them.
    if (!m_rowsBuilt || m_shownVoices != picker.voices())
        rebuildRows();
    const std::optional<QString> chosen = picker.chosenId();
    for (VoiceTile* row : rows()) {
        const bool isDefault = row->voiceId.isEmpty();
        // An empty optional equals no string, so without a choice only the default row is marked.
        // If the chosen id is not in the list, no row is.
        const bool selected = isDefault ? !chosen : chosen == row->voiceId;
        row->mark->setSelected(selected);
        if (row->previewButton) {
            const bool playing = picker.previewingId() == row->voiceId;
            row->previewButton->setIcon(
                makeIcon(playing ? Icon::stop : Icon::play,
                         playing ? AppColors::current().accent : AppColors::neutral700(), 20));
            row->previewButton->setToolTip(playing ? l10n.voiceStop() : l10n.voicePreview());
            row->previewButton->setAccessibleName(row->previewButton->toolTip());
        }
    }
}

VoicePicker* showVoicePicker(QWidget* parent, VoicePickerController::Services services,
                             domain::SpeechEngine engine, Localization& localization)
{
    auto* picker = new VoicePicker(std::move(services), engine, localization);
    auto* sheet = new BottomSheet(parent, picker, 0.7);
    sheet->open();
    // Loading starts after the sheet is open; the rows appear when the controller signals the
    // answer.
    picker->controller().load();
    return picker;
}

} // namespace tavrik::ui
