#include "platform/UrlLabel.h"

#include "platform/Shell.h"

#include <QMouseEvent>

UrlLabel::UrlLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void UrlLabel::click()
{
    if (!m_url.isEmpty()) {
        // A failure costs one beep, whether the desktop refuses the address at once or its
        // opener reports it later; nothing is shown and nothing is retried.
        if (!Shell::open(m_url.left(maxAddressLength), QString(), [] { Shell::beep(); }))
            Shell::beep();
    }
    emit clicked();
}

void UrlLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void UrlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a left press and release over the label.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (clicked)
        click();
}
