/*
 * Builds the program's pictures from resource files. The window icon comes from a raw folder of
 * sizes, toolbar pictures from normal, disabled and hover folders, and menu pictures from three
 * SVG files each. setForMainWindow sets the toolbar buttons' pictures at once. Each menu and
 * submenu instead gets a one-time hook, so its pictures are read only when that menu first opens,
 * and a menu never opened never reads any.
 */
#include "app/Pictures.h"

#include "platform/PictureIcon.h"
#include "ui_Main.h"

#include <QAction>
#include <QHash>
#include <QMenu>

namespace Pictures {

QIcon programIcon()
{
    return PictureIcon::fromRawFolder({KESTRAVA_WINDOW_ICON_SIZES},
                                      QStringLiteral(":/icons/window"));
}

QIcon toolbarPicture(const QString& name)
{
    // For "reset" the folders are ":/toolbar/reset", ":/toolbar/reset-disabled" and
    // ":/toolbar/reset-hover", taken at the sizes listed in KESTRAVA_TOOLBAR_SIZES.
    const QString folder = QStringLiteral(":/toolbar/") + name;
    return PictureIcon::fromFolders({KESTRAVA_TOOLBAR_SIZES}, folder,
                                    folder + QStringLiteral("-disabled"),
                                    folder + QStringLiteral("-hover"));
}

QIcon menuPicture(const QString& name)
{
    // The plain SVG is the normal picture; the disabled and hover files are added for the Disabled
    // and Active modes, with no size given, so they serve every size.
    QIcon icon(QStringLiteral(":/icons/%1.svg").arg(name));
    icon.addFile(QStringLiteral(":/icons/%1-disabled.svg").arg(name), {}, QIcon::Disabled);
    icon.addFile(QStringLiteral(":/icons/%1-hover.svg").arg(name), {}, QIcon::Active);
    return icon;
}

// Qt::SingleShotConnection drops the connection after its first call, so the pictures are set on
// the first opening and kept for later ones; with the menu as context object, the connection also
// ends if the menu is destroyed first.
void setWhenShown(QMenu* menu, const Entries& entries)
{
    // aboutToShow comes before the menu works out its size, so the pictures count in it.
    QObject::connect(
        menu, &QMenu::aboutToShow, menu,
        [entries] {
            // The cache lives for one run of this hook only, so sharing happens within one menu
            // and not across menus: "product" in the web and download submenus is read once for
            // each.
            QHash<QString, QIcon> read; // entries that share a picture share its reading
            for (const auto& [action, name] : entries) {
                auto it = read.find(name);
                if (it == read.end())
                    it = read.insert(name, menuPicture(name));
                action->setIcon(*it);
            }
        },
        Qt::SingleShotConnection);
}

void setForMainWindow(Ui::TfrmMain& u)
{
    // The toolbar buttons show from the start, so their pictures are read now rather than on a
    // menu's first showing.
    u.btnReset->setIcon(toolbarPicture(QStringLiteral("reset")));
    u.btnUpdate->setIcon(toolbarPicture(QStringLiteral("update")));
    u.btnHelp->setIcon(toolbarPicture(QStringLiteral("help")));
    u.btnAbout->setIcon(toolbarPicture(QStringLiteral("about")));
    u.btnSchedule->setIcon(toolbarPicture(QStringLiteral("schedule")));

    const auto product = QStringLiteral("product");
    const auto mail = QStringLiteral("mail");
    // Both print entries name "print", which the hook reads once for this menu.
    setWhenShown(u.File1, {{u.mnuFileReset, QStringLiteral("reset")},
                           {u.mnuFilePrintSetup, QStringLiteral("print")},
                           {u.mnuFilePrint, QStringLiteral("print")},
                           {u.mnuFileSchedule, QStringLiteral("schedule")},
                           {u.mnuFileExit, QStringLiteral("exit")}});
    // A submenu appears in its parent through its menuAction(), so the parent's list names that
    // action, while the submenu's own entries get their own hook and wait until the submenu opens.
    setWhenShown(u.Internet1, {{u.mnuInternetWeb->menuAction(), QStringLiteral("web")},
                               {u.mnuInternetBlog, QStringLiteral("blog")},
                               {u.mnuInternetEmail->menuAction(), mail},
                               {u.mnuInternetDownload->menuAction(), QStringLiteral("download")},
                               {u.mnuInternetUpdate, QStringLiteral("update")}});
    setWhenShown(u.mnuInternetWeb, {{u.mnuInternetProductInfo, product},
                                    {u.mnuInternetHome, QStringLiteral("home")},
                                    {u.mnuInternetFreeware, QStringLiteral("download")},
                                    {u.mnuInternetSuggest, QStringLiteral("suggest")},
                                    {u.mnuInternetPartner1, QStringLiteral("link")},
                                    {u.mnuInternetPartner2, QStringLiteral("link")}});
    setWhenShown(u.mnuInternetEmail,
                 {{u.mnuInternetSendSuggestions, mail}, {u.mnuInternetTechSupport, mail}});
    setWhenShown(u.mnuInternetDownload, {{u.mnuInternetProduct1, product},
                                         {u.mnuInternetProduct2, product},
                                         {u.mnuInternetProduct3, product},
                                         {u.mnuInternetProduct4, product},
                                         {u.mnuInternetProduct5, product},
                                         {u.mnuInternetProduct6, product}});
    setWhenShown(u.Help1, {{u.Contents1, QStringLiteral("book")},
                           {u.SearchforHelpOn1, QStringLiteral("search")},
                           {u.HowtoUseHelp1, QStringLiteral("help")},
                           {u.About1, QStringLiteral("about")}});
}

} // namespace Pictures
