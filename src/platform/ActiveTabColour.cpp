/*
 * Gives the current tab's caption the chosen colour, adjusted by readableOn() against the tab
 * bar's window colour. The colour is applied again on every tab change and every palette change of
 * the tab bar.
 */
#include "platform/ActiveTabColour.h"

#include "platform/Contrast.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>

ActiveTabColour::ActiveTabColour(QTabWidget* notebook, const QColor& colour)
    : QObject(notebook), m_notebook(notebook), m_colour(colour)
{
    connect(notebook, &QTabWidget::currentChanged, this, &ActiveTabColour::apply);
    notebook->tabBar()->installEventFilter(this);
    apply();
}

// The event is passed on, not consumed. The tab bar still handles its own palette change.
bool ActiveTabColour::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void ActiveTabColour::apply()
{
    QTabBar* bar = m_notebook->tabBar();
    const QColor active = readableOn(m_colour, bar->palette().color(QPalette::Window));
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, i == bar->currentIndex() ? active : QColor());
}
