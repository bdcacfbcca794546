/*
 * Builds and drives a status bar with two panels: a narrow underlined link panel and a wide hint
 * panel beside it. The link panel is known by its name, and the pointer's position over the bar
 * decides both the cursor and the text shown in the hint panel.
 */
#include "links/StatusBarHandlers.h"

#include "app/MakerValues.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

namespace StatusBarHandlers {

QString tagline()
{
    return QLatin1String(Maker::siteName) + QStringLiteral(" - ") + QLatin1String(Maker::slogan);
}

QString invitation()
{
    return QStringLiteral("Click to visit ") + QLatin1String(Maker::siteName);
}

// The link panel draws without a bevel, in its own underlined font, centred. The hint panel starts
// with the tagline and keeps the bar's font.
void addPanels(StatusBar& bar)
{
    QFont linkFont(QStringLiteral("Arial"));
    linkFont.setPixelSize(11);
    linkFont.setUnderline(true);
    StatusPanel web;
    web.name = QStringLiteral("WebPanel");
    web.width = 96;
    web.text = QString::fromLatin1(Maker::siteName).toLower();
    web.bevel = StatusPanel::Bevel::None;
    web.ownFont = true;
    web.font = linkFont;
    web.color = Qt::blue;
    web.alignment = Qt::AlignHCenter;
    web.hint = QStringLiteral(" Click to visit Quorvane' website");
    web.link = true;
    bar.addPanel(web);
    StatusPanel hint;
    hint.name = QStringLiteral("HintPanel");
    hint.width = 482;
    hint.text = tagline();
    hint.bevel = StatusPanel::Bevel::Lowered;
    bar.addPanel(hint);
}

// For a 96-pixel link panel, the hand shows for x up to 90. The invitation shows for x up to 96,
// and the tagline from 97 on.
void mouseMove(StatusBar& bar, int x)
{
    // The two bounds differ on purpose: the hand stops 6 pixels short of the panel's edge,
    // the invitation runs to the edge itself.
    const int w = bar.panel(linkPanel).width;
    if (x < w - 5)
        bar.setCursor(Qt::PointingHandCursor);
    else
        bar.unsetCursor();
    bar.setPanelText(hintPanel, x > w ? tagline() : invitation());
}

// The panel is matched by its "WebPanel" name, not by its position. An index out of range gives
// false instead of reaching panel().
bool isLinkPanel(const StatusBar& bar, int index)
{
    return index >= 0 && index < bar.panelCount() &&
           bar.panel(index).name == QLatin1String("WebPanel");
}

// The hint panel takes whatever the link panel leaves, less 2 pixels. A 580-pixel bar with a
// 96-pixel link panel leaves 482.
void resize(StatusBar& bar)
{
    bar.setPanelWidth(hintPanel, bar.width() - (bar.panel(linkPanel).width + 2));
}

void showHint(StatusBar& bar, const QString& hint)
{
    // Only the part after the first '|' is shown, or the whole hint when it has no '|'.
    bar.setPanelText(hintPanel, Application::longHint(hint));
}

} // namespace StatusBarHandlers
