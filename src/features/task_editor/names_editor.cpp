/*
 * Shows person names as chips above an input line, with matching people listed below it. Return, a
 * click on a suggestion and a chip's delete button each build a changed copy of the list and pass
 * it to the callback. The chips follow only when setNames brings a list that differs from the
 * present one. Typing and newly loaded people rebuild the suggestions alone.
 */
#include "features/task_editor/names_editor.h"

#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/task_editor/name_suggestions.h"
#include "features/shared/button_text.h"
#include "features/shared/plain_tool_tip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int namesAvatarSize = 22;

QWidget* makeChip(const QString& name, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("nameChip"));
    // The selector names the chip itself, so the border is not inherited by the labels and the
    // button inside it.
    setThemedStyleSheet(chip, [](const AppPalette& colors) {
        return QStringLiteral("#nameChip { border: 1px solid %1; border-radius: 14px; }")
            .arg(colors.neutral400.name());
    });
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(3, 2, 2, 2);
    layout->setSpacing(6);
    auto* avatar = new QLabel(name.left(1).toUpper(), chip);
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(namesAvatarSize, namesAvatarSize);
    // The first arg call fills the two colours and the second the radius: half of 22 is 11, which
    // turns the square label into a circle.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 600;")
                              .arg(AppColors::accent100().name(), AppColors::accent700().name())
                              .arg(namesAvatarSize / 2));
    layout->addWidget(avatar);
    layout->addWidget(new BidiText(name, chip));
    auto* remove = new QToolButton(chip);
    // chipDeleteButton, rebuildChips and retranslate find the button by this name, so it must
    // match theirs.
    remove->setObjectName(QStringLiteral("deleteName"));
    remove->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 14));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    layout->addWidget(remove);
    return chip;
}

} // namespace

NamesEditor::NamesEditor(People& people, Localization& localization,
                         std::function<void(const QStringList&)> onChanged, std::optional<QString> hint,
                         QWidget* parent)
    : QWidget(parent)
    , m_people(people)
    , m_localization(localization)
    , m_onChanged(std::move(onChanged))
    , m_hint(std::move(hint))
    , m_chips(new QWidget(this))
    , m_chipLayout(new FlowLayout(m_chips, 0, 6, 6))
    , m_input(new QLineEdit(this))
    , m_suggestions(new QWidget(this))
    , m_suggestionLayout(new QVBoxLayout(m_suggestions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_chips);
    m_input->setObjectName(QStringLiteral("nameInput"));
    new AutoDirection(m_input);
    layout->addWidget(m_input);
    m_suggestionLayout->setContentsMargins(0, 0, 0, 0);
    m_suggestionLayout->setSpacing(0);
    layout->addWidget(m_suggestions);

    connect(m_input, &QLineEdit::returnPressed, this, [this] { add(m_input->text()); });
    connect(m_input, &QLineEdit::textChanged, this, &NamesEditor::rebuildSuggestions);
    connect(&m_people, &ProviderNotifier::changed, this, &NamesEditor::rebuildSuggestions);
    connect(&m_localization, &Localization::changed, this, &NamesEditor::retranslate);
    retranslate();
    rebuildChips();
    rebuildSuggestions();
}

void NamesEditor::setNames(const QStringList& names)
{
    // An unchanged list keeps the present chips and whatever focus or hover they have.
    if (names == m_names)
        return;
    // Stored before the rebuilds because both read m_names: one to make the chips, the other to
    // leave chosen people out of the suggestions.
    m_names = names;
    rebuildChips();
    rebuildSuggestions();
}

QStringList NamesEditor::shownSuggestions() const
{
    QStringList shown;
    // Read from the property, not from the button's text, which may be shortened.
    for (QPushButton* button : m_suggestionButtons)
        shown << button->property("name").toString();
    return shown;
}

QPushButton* NamesEditor::suggestionButton(int index) const
{
    // An index out of range gives null.
    return m_suggestionButtons.value(index);
}

QToolButton* NamesEditor::chipDeleteButton(int index) const
{
    QLayoutItem* item = m_chipLayout->itemAt(index);
    return item && item->widget() ? item->widget()->findChild<QToolButton*>(QStringLiteral("deleteName"))
                                  : nullptr;
}

void NamesEditor::add(const QString& text)
{
    const QString name = text.trimmed();
    // Blank text and a name already in the list are ignored without clearing the input. The
    // comparison follows the trimming, so " Ann " counts as a duplicate of "Ann".
    if (name.isEmpty() || m_names.contains(name))
        return;
    QStringList next = m_names;
    next << name;
    // Cleared before the callback, so a caller that also reads the input does not find the name
    // there a second time. Clearing emits textChanged, which runs rebuildSuggestions at once and
    // retires the very button whose click may have led here.
    m_input->clear();
    m_onChanged(next);
}

void NamesEditor::remove(const QString& name)
{
    QStringList next = m_names;
    // Works on a copy: m_names stays as it is until the caller answers through setNames.
    next.removeOne(name);
    m_onChanged(next);
}

void NamesEditor::rebuildChips()
{
    // Later, not now: the chip whose delete button was pressed is still handling its click.
    while (QLayoutItem* item = m_chipLayout->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            // Deletion waits for the event loop, so the old chip is hidden now to keep it from
            // showing among the new ones.
            chip->hide();
            chip->deleteLater();
        }
        // takeAt gives up ownership of the layout item, and deleting the item does not delete its
        // widget; the two are released separately.
        delete item;
    }
    for (const QString& name : m_names) {
        QWidget* chip = makeChip(name, m_chips);
        // The name is captured by value, because m_names is replaced while the old chip can still
        // exist.
        connect(chip->findChild<QToolButton*>(QStringLiteral("deleteName")), &QToolButton::clicked, this,
                [this, name] { remove(name); });
        m_chipLayout->addWidget(chip);
    }
    m_chips->setVisible(!m_names.isEmpty());
    // New chips come without a tool tip or accessible name; this gives them both.
    retranslate();
}

void NamesEditor::rebuildSuggestions()
{
    const auto& people = m_people.value();
    // Until the people have loaded there is nothing to match, so the list is empty; the provider's
    // change signal brings control back here.
    const QStringList names =
        people.hasData() ? suggestNames(*people.data, m_names, m_input->text()) : QStringList();
    // The same names in the same order leave the buttons alone, so typing another letter does not
    // disturb a row under the pointer or with focus.
    if (names == shownSuggestions())
        return;
    for (QPushButton* button : std::as_const(m_suggestionButtons)) {
        m_suggestionLayout->removeWidget(button);
        button->hide();
        // Deleted later because this can run inside the button's own click, through add and the
        // clearing of the input.
        button->deleteLater();
    }
    m_suggestionButtons.clear();
    for (const QString& name : names) {
        auto* row = new QPushButton(m_suggestions);
        row->setObjectName(QStringLiteral("nameSuggestion"));
        // Holds the full name for shownSuggestions and so for the comparison above; without it the
        // rows would be rebuilt on every call.
        row->setProperty("name", name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(makeIcon(Icon::person, AppColors::neutral500(), 16));
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 6px;"));
        // A name wider than 360 pixels is cut with an ellipsis; the tool tip is given the whole
        // name.
        row->setText(buttonText(row->fontMetrics().elidedText(name, Qt::ElideRight, 360)));
        row->setToolTip(plainToolTip(name));
        connect(row, &QPushButton::clicked, this, [this, name] { add(name); });
        m_suggestionLayout->addWidget(row);
        m_suggestionButtons << row;
    }
    m_suggestions->setVisible(!names.isEmpty());
}

void NamesEditor::retranslate()
{
    // A hint given by the caller wins and stays the same in every language; the translated one is
    // used only without it.
    m_input->setPlaceholderText(m_hint.value_or(m_localization.l10n().namesHint()));
    const QString remove = m_localization.l10n().tagDelete();
    // The buttons sit inside the chips, one level below m_chips, and are reached because
    // findChildren searches recursively by default.
    for (auto* button : m_chips->findChildren<QToolButton*>(QStringLiteral("deleteName"))) {
        button->setToolTip(remove);
        button->setAccessibleName(remove);
    }
}

} // namespace tavrik::ui
