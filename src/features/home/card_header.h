#pragma once

#include <QWidget>

class QLabel;

namespace tavrik::ui {

class BidiText;

// The top line of a list or note card: a colour dot, the title on one line, and the kind and day.
class CardHeader final : public QWidget {
    Q_OBJECT
public:
    explicit CardHeader(QWidget* parent = nullptr);

    void setContent(const QString& color, const QString& title, const QString& kind, const QString& day);
    QString title() const;
    QString meta() const;
    QFont metaFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_color;
    BidiText* m_title;
    QLabel* m_meta;
};

} // namespace tavrik::ui
