#pragma once

#include <functional>

class QWidget;

// Runs `action` once, when the window is first on the screen (its first expose), with the frame
// that the desktop gave it known by then. A window that is already on the screen runs it at once.
// Nothing runs when the window goes away first.
void whenFirstExposed(QWidget* window, std::function<void()> action);
