#pragma once

#include <QDate>
#include <QWidget>

#include <array>
#include <vector>

namespace tavrik::ui {

// Bar heights in logical pixels against the largest count of the chart.
double dayBarHeight(int count, int largest);
double sparkBarHeight(int count, int largest);

// One column per day, oldest first along the reading direction: the count when above 0, the bar and
// the narrow weekday name; weekend bars are lighter.
class DayBars final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 90;

    explicit DayBars(QWidget* parent = nullptr);
    void setCounts(std::vector<std::pair<QDate, int>> counts, QString language);
    // Where the bar of the column sits, in widget coordinates.
    QRectF barRect(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF columnRect(int column) const;
    int largest() const;

    std::vector<std::pair<QDate, int>> m_counts;
    QString m_language;
};

// Four small bars of weekly counts, oldest first.
class Sparkline final : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(const std::array<int, 4>& weekly, QWidget* parent = nullptr);
    QRectF barRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, 4> m_weekly;
};

} // namespace tavrik::ui
