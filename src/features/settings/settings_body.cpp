/*
 * Keeps one set of section widgets and moves them between two pages of a stack: a single scrolling
 * column and a title list with a pane. Adding a section or resizing leads to applyLayout(), which
 * rebuilds the columns only when the form changes or a section was added. In the wide form a
 * selection, from the list or from code, goes through selectSection() to showSelected(), which
 * leaves one section visible. The selected index survives a change to the narrow form and back.
 */
#include "features/settings/settings_body.h"

#include "core/theme/themed_look.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

QFrame* makeDivider(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QFrame(parent);
    // applyLayout() recognises dividers by this name when it clears the narrow column; under
    // another name they would be left behind as stray widgets.
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QScrollArea* makeScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, which the hidden horizontal scroll bar
    // relies on.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

SettingsBody::SettingsBody(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_narrow(makeScroll(this))
    , m_widePage(new QWidget(this))
    , m_list(new QListWidget(m_widePage))
    , m_pane(makeScroll(m_widePage))
{
    auto* narrowContent = new QWidget(m_narrow);
    m_narrowColumn = new QVBoxLayout(narrowContent);
    m_narrowColumn->setContentsMargins(0, 0, 0, 32);
    m_narrowColumn->setSpacing(0);
    m_narrow->setWidget(narrowContent);
    m_stack->addWidget(m_narrow);

    auto* wideLayout = new QHBoxLayout(m_widePage);
    wideLayout->setContentsMargins(0, 0, 0, 0);
    wideLayout->setSpacing(0);
    m_list->setFixedWidth(sectionListWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setObjectName(QStringLiteral("settingsSectionList"));
    setThemedStyleSheet(m_list, [](const AppPalette& colors) {
        return QStringLiteral("QListWidget#settingsSectionList { background: transparent; padding: 8px; }"
                              " QListWidget#settingsSectionList::item { padding: 9px 12px;"
                              " border-radius: 10px; font-weight: 600; margin: 1px 0; color: %2; }"
                              " QListWidget#settingsSectionList::item:selected { background: %1;"
                              " color: %3; }"
                              " QListWidget#settingsSectionList::item:hover:!selected { background: %4; }")
            .arg(colors.accent100.name(), colors.text.name(), colors.accent700.name(), colors.fill.name());
    });
    wideLayout->addWidget(m_list);
    wideLayout->addWidget(makeDivider(m_widePage, Qt::Vertical));
    auto* paneContent = new QWidget(m_pane);
    auto* paneRow = new QHBoxLayout(paneContent);
    paneRow->setContentsMargins(0, 0, 0, 0);
    auto* paneColumnHolder = new QWidget(paneContent);
    // Caps the line length in a wide window: if the pane gets 940 pixels, the column stops at 680
    // and the stretch after it takes the other 260.
    paneColumnHolder->setMaximumWidth(paneMaxWidth);
    m_paneColumn = new QVBoxLayout(paneColumnHolder);
    m_paneColumn->setContentsMargins(0, 0, 0, 32);
    m_paneColumn->setSpacing(0);
    paneRow->addWidget(paneColumnHolder, 1, Qt::AlignTop);
    paneRow->addStretch(0);
    m_pane->setWidget(paneContent);
    wideLayout->addWidget(m_pane, 1);
    m_stack->addWidget(m_widePage);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports -1 when it has no current row, which must not be clamped to the first
        // section.
        if (row >= 0)
            selectSection(row);
    });
}

void SettingsBody::addSection(SectionHeader* header, QWidget* section)
{
    m_sections.push_back({header, section});
    m_list->addItem(header->title());
    // The form may be the same as before, so this forces a rebuild that takes in the new section.
    // Each call therefore lays out all sections again.
    m_laidOut = false;
    applyLayout(SettingsController::isWide(width()));
}

void SettingsBody::retitle()
{
    // List rows and m_sections share their indexes, because addSection() appends to both.
    for (int i = 0; i < int(m_sections.size()); ++i)
        m_list->item(i)->setText(m_sections[i].header->title());
}

void SettingsBody::selectSection(int index)
{
    // With three sections, 5 becomes 2 and -1 becomes 0. The inner max keeps the upper bound from
    // falling to -1 when there are none, as std::clamp needs ordered bounds.
    const int clamped = std::clamp(index, 0, std::max(0, sectionCount() - 1));
    if (clamped == m_selected && m_list->currentRow() == clamped)
        return;
    // Stored before the row changes, because setCurrentRow() emits currentRowChanged and so calls
    // this method again. That inner call finds both values equal and returns, and the section is
    // shown once, below.
    m_selected = clamped;
    m_list->setCurrentRow(clamped);
    showSelected();
}

void SettingsBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of 759 gives the narrow form and 760 the wide one.
    applyLayout(SettingsController::isWide(event->size().width()));
}

void SettingsBody::applyLayout(bool wide)
{
    // Resize events come in quick succession while a window is dragged; without this check each
    // would rebuild the layout.
    if (m_laidOut && wide == m_wide)
        return;
    m_laidOut = true;
    // Set before the rebuild, since showSelected() does nothing while m_wide is false.
    m_wide = wide;
    QWidget* narrowContent = m_narrow->widget();
    // takeAt() hands over the layout item, and deleting that item leaves its widget alone.
    // Sections thus survive the move, while the dividers, made anew each time, are deleted
    // explicitly.
    while (QLayoutItem* item = m_narrowColumn->takeAt(0)) {
        if (item->widget() && item->widget()->objectName() == u"settingsDivider")
            delete item->widget();
        delete item;
    }
    // This column holds only sections and a stretch, so there are no dividers to delete.
    while (QLayoutItem* item = m_paneColumn->takeAt(0))
        delete item;
    if (wide) {
        for (const Section& section : m_sections) {
            section.widget->setParent(m_paneColumn->parentWidget());
            m_paneColumn->addWidget(section.widget);
        }
        m_paneColumn->addStretch(1);
        m_stack->setCurrentWidget(m_widePage);
        m_selected = std::clamp(m_selected, 0, std::max(0, sectionCount() - 1));
        m_list->setCurrentRow(m_selected);
        // Needed even after setCurrentRow(): m_selected already matches the row, so the signal's
        // handler returns early, and no signal comes at all if the row was current before.
        showSelected();
    } else {
        for (std::size_t i = 0; i < m_sections.size(); ++i) {
            // Dividers go between sections only, so three sections get two.
            if (i > 0)
                m_narrowColumn->addWidget(makeDivider(narrowContent, Qt::Horizontal));
            m_sections[i].widget->setParent(narrowContent);
            m_narrowColumn->addWidget(m_sections[i].widget);
            // setParent() hides a widget, and the wide form hides all sections but one, so each
            // has to be shown again.
            m_sections[i].widget->show();
        }
        m_narrowColumn->addStretch(1);
        m_stack->setCurrentWidget(m_narrow);
    }
}

void SettingsBody::showSelected()
{
    // The narrow form shows every section, so there a selection is only remembered for the next
    // wide layout.
    if (!m_wide)
        return;
    for (int i = 0; i < sectionCount(); ++i)
        m_sections[i].widget->setVisible(i == m_selected);
    // The sections share one scroll area; without this a new section would open at the offset of
    // the previous one.
    m_pane->verticalScrollBar()->setValue(0);
}

} // namespace tavrik::ui
