#include "app/Main.h"
#include "app/Version.h"
#include "platform/Application.h"
#include "platform/CloseRequests.h"
#include "platform/FontConfigPreload.h"
#include "platform/ScreenPlacement.h"
#include "platform/StartupProbe.h"

int main(int argc, char* argv[])
{
    // The font configuration loads while the application connects to the display.
    FontConfigPreload fontConfig;
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    app.setOrganizationName(QStringLiteral("Quorvane"));
    app.setApplicationName(QLatin1String(Version::productName));
    app.setApplicationVersion(QLatin1String(Version::productVersion));
    // Lets the desktop match the window to its menu entry and icon.
    app.setDesktopFileName(QLatin1String(Version::applicationId));
    // Installed before the window is made: a signal that comes during the start waits for the
    // message loop and then closes the window like any other.
    CloseRequests closeRequests;

    fontConfig.wait(); // the window lays out its first texts as it is made
    TfrmMain window;
    if (window.handedOver())
        return 0;
    QObject::connect(&closeRequests, &CloseRequests::requested, &window,
                     [&window] { window.closeOnRequest(); });

    centerOnScreen(&window); // where the window first shows
    StartupProbe::attach(window);
    window.show();
    return app.exec();
}
