#include "platform/ScreenPlacement.h"

#include "platform/FirstExpose.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

void placeCentred(QWidget* window)
{
    QScreen* s = QGuiApplication::screenAt(window->frameGeometry().center());
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect screen = s->geometry();
    const QRect outer = window->frameGeometry();
    const int left = std::max((screen.width() - outer.width()) / 2, 0);
    const int top = std::max((screen.height() - outer.height()) / 2, 0);
    window->move(screen.left() + left, screen.top() + top);
}

} // namespace

void centerOnScreen(QWidget* window)
{
    // The size it shows with: a window whose layout fixes its size has not been laid out before
    // it first shows, and would be centred with the size of its form.
    if (QLayout* layout = window->layout())
        layout->activate();
    placeCentred(window);
    // The frame that the window manager puts around the window is known only once the window
    // is on the screen; then the outer size is that of the frame.
    if (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        whenFirstExposed(window, [w = QPointer<QWidget>(window)] {
            if (w)
                placeCentred(w);
        });
    }
}
