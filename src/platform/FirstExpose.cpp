/*
 * Runs a callback once, when a top-level widget's native window first becomes exposed. If the
 * window is already exposed, whenFirstExposed runs the action at once. Otherwise it makes a filter
 * object that is parented to the window and waits for the window's Show event, then for the first
 * Expose on the native window. After that one Expose, the filter removes itself, schedules its own
 * deletion and runs the action.
 */
#include "platform/FirstExpose.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class FirstExpose : public QObject
{
public:
    FirstExpose(QWidget* window, std::function<void()> action)
        : QObject(window), m_window(window), m_action(std::move(action))
    {
        // Before the first show there may be no native window yet, so the widget's Show event is
        // watched instead.
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
        else
            window->installEventFilter(this); // the native window is made when it shows
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            m_window->removeEventFilter(this);
            if (QWindow* handle = m_window->windowHandle())
                handle->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && watched->isWindowType() &&
                   static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The action is moved out before deleteLater, so it is taken from the filter only
            // once. Because the filter is the window's child, destroying the window first drops
            // the action without running it.
            const std::function<void()> action = std::move(m_action);
            deleteLater();
            action();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    std::function<void()> m_action;
};

} // namespace

void whenFirstExposed(QWidget* window, std::function<void()> action)
{
    QWidget* top = window->window();
    if (top->windowHandle() && top->windowHandle()->isExposed()) {
        action();
        return;
    }
    new FirstExpose(top, std::move(action));
}
