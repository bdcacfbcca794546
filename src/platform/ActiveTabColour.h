#pragma once

#include <QColor>
#include <QObject>

class QTabWidget;

// Draws the caption of a notebook's active tab in a colour of its own (the main window's blue);
// the other tabs keep the tab bar's text colour. The colour is lightened just enough to be read
// where a dark colour scheme gives the tabs a dark background.
class ActiveTabColour : public QObject
{
public:
    ActiveTabColour(QTabWidget* notebook, const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QTabWidget* m_notebook;
    QColor m_colour;
};
