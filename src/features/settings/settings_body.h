#pragma once

#include <QWidget>

class QListWidget;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tavrik::ui {

class SectionHeader;

// Lays the settings sections out by the width it gets: narrower than 760 one scrolling list of every
// section with dividers between them; from 760 a column of section titles beside the selected section.
class SettingsBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr int sectionListWidth = 260;
    static constexpr int paneMaxWidth = 680;

    explicit SettingsBody(QWidget* parent = nullptr);

    // Each section's widget begins with its header.
    void addSection(SectionHeader* header, QWidget* section);
    int sectionCount() const { return int(m_sections.size()); }
    bool isWide() const { return m_wide; }
    int selectedSection() const { return m_selected; }
    void selectSection(int index);
    QListWidget* sectionList() const { return m_list; }
    QScrollArea* pane() const { return m_pane; }
    QScrollArea* narrowList() const { return m_narrow; }
    // The titles of the section list as shown.
    void retitle();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Section {
        SectionHeader* header;
        QWidget* widget;
    };
    void applyLayout(bool wide);
    void showSelected();

    std::vector<Section> m_sections;
    QStackedLayout* m_stack;
    QScrollArea* m_narrow;
    QVBoxLayout* m_narrowColumn;
    QWidget* m_widePage;
    QListWidget* m_list;
    QScrollArea* m_pane;
    QVBoxLayout* m_paneColumn;
    bool m_wide = false;
    bool m_laidOut = false;
    int m_selected = 0;
};

} // namespace tavrik::ui
