#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace tavrik::overlay {

// The window that floats over other applications and holds the bubble: it takes one view as its
// content, is resized and made draggable or fixed on request, and hands the view the data other
// parts of the system pass to it, such as "refresh".
class FloatingWindow : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The window shows this view, and owns it from now on.
    virtual void setContent(QWidget* content) = 0;
    // The new size in logical pixels, and whether the user may drag the window around.
    virtual void resize(QSize size, bool draggable) = 0;
    // Hands the data to the content, as the rest of the system passes it.
    void passData(const QString& data) { emit dataReceived(data); }

signals:
    void dataReceived(const QString& data);
};

} // namespace tavrik::overlay
