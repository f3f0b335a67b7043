/*
 * Pins a label's text to the interface's start or end side by turning its leading or trailing
 * alignment into an absolute left or right. A filter object owned by the label remembers the
 * alignment and works it out again when the label's layout direction changes. The calculation
 * itself is a free function, which the filter calls with the label's current direction.
 */
#include "core/direction/interface_alignment.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>

namespace tavrik::ui {

namespace {

// Remembers the label's alignment as the interface reads it, and applies it again whenever the label's
// direction or its text's direction could have moved the text.
class InterfaceAlignment final : public QObject {
public:
    explicit InterfaceAlignment(QLabel* label)
        : QObject(label)
        , m_label(label)
        , m_alignment(label->alignment())
    {
        setObjectName(name);
        label->installEventFilter(this);
        apply();
    }

    static constexpr QLatin1StringView name{"interfaceAlignment"};

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::LayoutDirectionChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        // An absolute value is taken for the result of an earlier pass, so the remembered
        // alignment stays; one without the flag was set from outside and replaces it.
        const Qt::Alignment current = m_label->alignment();
        if (!(current & Qt::AlignAbsolute))
            m_alignment = current;
        m_label->setAlignment(alignedToInterface(m_alignment, m_label->layoutDirection()));
    }

    QLabel* m_label;
    Qt::Alignment m_alignment;
};

} // namespace

Qt::Alignment alignedToInterface(Qt::Alignment alignment, Qt::LayoutDirection interfaceDirection)
{
    if (alignment & (Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignJustify))
        return alignment;
    const bool trailing = alignment & Qt::AlignTrailing;
    const bool rightToLeft = interfaceDirection == Qt::RightToLeft;
    // Trailing in a right-to-left interface gives left (both true), leading there gives right.
    const Qt::Alignment side = trailing != rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    return (alignment & ~Qt::AlignHorizontal_Mask) | side | Qt::AlignAbsolute;
}

Qt::LayoutDirection interfaceDirectionOf(const QWidget* widget)
{
    if (const QWidget* parent = widget ? widget->parentWidget() : nullptr)
        return parent->layoutDirection();
    return QGuiApplication::layoutDirection();
}

void keepAlignedToInterface(QLabel* label)
{
    // Found by its object name, so a second call on the same label adds no second filter.
    if (!label->findChild<QObject*>(InterfaceAlignment::name, Qt::FindDirectChildrenOnly))
        new InterfaceAlignment(label);
}

} // namespace tavrik::ui
