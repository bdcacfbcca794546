/*
 * Checks how the main window's status bar and control hints respond to the mouse, to accessibility
 * clients and to resizing. The bar has a link panel 96 pixels wide, followed by a hint panel that
 * fills the rest. Moving over the bar changes the cursor and the hint text, and releasing any
 * button over the link panel asks the fixture's shell to open the home address. Other tests cover
 * the window's context menu, hints taken from a control's "hint" property, shell failures that
 * beep or stay silent, and the absence of tooltips. init resets the locale and the shared hint
 * before each test.
 */
#include "MainWindowFixture.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>
#include <QtTest>

namespace {

// Hint panel text at start and while the mouse is over the bar past the link.
const QString tagline = QStringLiteral("Quorvane.com - Software that adds up");
// Hint text while the mouse is over the link part of the bar.
const QString invitation = QStringLiteral("Click to visit Quorvane.com");
// Address the link panel opens; unlike the promo page links it has no scheme.
const QString home = QStringLiteral("www.quorvane.com/index.htm?ref=ksv1200Free");

QString hintPanel(MainWindowFixture& f)
{
    return f.ui().statusBar->panel(1).text;
}

// y = 9 is the middle row of the 19-pixel-high bar.
void moveOverBar(MainWindowFixture& f, int x)
{
    QTest::mouseMove(f.ui().statusBar, QPoint(x, 9));
}

// A press and its release as the window system delivers them to the window, so that everything
// the press sets off (the context menu on the right button) happens as it does for a user.
void pressAndRelease(QWidget* widget, Qt::MouseButton button, const QPoint& pos)
{
    QWindow* window = widget->window()->windowHandle();
    // Events sent to the QWindow take coordinates in the top-level widget, so pos is mapped from
    // the widget into it.
    const QPoint at = widget->mapTo(widget->window(), pos);
    QTest::mousePress(window, button, {}, at);
    QTest::mouseRelease(window, button, {}, at);
}

} // namespace

class tst_StatusBarHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void panelsAtStart();
    void mouseMove_data();
    void mouseMove();
    void panelRelease_data();
    void panelRelease();
    void rightButtonOverLinkPanel();
    void contextMenuOverWindowAndToolbar_data();
    void contextMenuOverWindowAndToolbar();
    void panelsSeenByScreenReaders();
    void linkPanelShellFailureBeepsOnce();
    void linkPanelSwallowsErrors();
    void resize_data();
    void resize();
    void hintRouting_data();
    void hintRouting();
    void lastWriterWins();
    void noTipsOverTheWindow();
};

void tst_StatusBarHandlers::init()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The application outlives each window: start every test from an empty hint.
    Application::instance()->setHint(QString());
}

void tst_StatusBarHandlers::panelsAtStart()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    QCOMPARE(bar->panelCount(), 2);
    QCOMPARE(bar->panel(0).name, QStringLiteral("WebPanel"));
    QCOMPARE(bar->panel(0).text, QStringLiteral("quorvane.com"));
    QCOMPARE(bar->panel(0).width, 96);
    QVERIFY(bar->panel(0).font.underline());
    QCOMPARE(bar->panel(0).font.pixelSize(), 11);
    QCOMPARE(bar->panel(0).color, QColor(Qt::blue));
    QCOMPARE(bar->panel(0).bevel, StatusPanel::Bevel::None);
    QCOMPARE(bar->panel(1).name, QStringLiteral("HintPanel"));
    QCOMPARE(bar->panel(1).text, tagline);
    QCOMPARE(bar->panel(1).bevel, StatusPanel::Bevel::Lowered);
    // The bar spans the window's full 658-pixel width at its bottom edge.
    QCOMPARE(bar->geometry(), QRect(0, 366, 658, 19));
    // 560 = 658 − 98, the same "width less 98" that the resize rows check.
    QCOMPARE(bar->panel(1).width, 560); // set by the resize at the first showing
    // The hint panel ends on the bar's last pixel column.
    QCOMPARE(bar->panelRect(1).right(), bar->width() - 1);
}

void tst_StatusBarHandlers::mouseMove_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<Qt::CursorShape>("cursor");
    QTest::addColumn<QString>("text");

    // Rows sit on both sides of 91, where the hand stops, and of 97, where the invitation gives
    // way to the tagline.
    QTest::newRow("0: hand, invitation") << 0 << Qt::PointingHandCursor << invitation;
    QTest::newRow("90: hand, invitation") << 90 << Qt::PointingHandCursor << invitation;
    QTest::newRow("91: default, invitation") << 91 << Qt::ArrowCursor << invitation;
    QTest::newRow("96: default, invitation") << 96 << Qt::ArrowCursor << invitation;
    QTest::newRow("97: default, tagline") << 97 << Qt::ArrowCursor << tagline;
    QTest::newRow("400: default, tagline") << 400 << Qt::ArrowCursor << tagline;
}

void tst_StatusBarHandlers::mouseMove()
{
    QFETCH(int, x);
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    // Start from the other side of both bounds, so each row shows a change.
    moveOverBar(f, x < 91 ? 300 : 40);
    // The starting point shows the opposite cursor, so the second move has to change it.
    QCOMPARE(bar->cursor().shape(), x < 91 ? Qt::ArrowCursor : Qt::PointingHandCursor);
    moveOverBar(f, x);
    QTEST(bar->cursor().shape(), "cursor");
    QTEST(hintPanel(f), "text");
    // Moving alone never opens anything.
    QVERIFY(f.shell.opened.isEmpty());
}

void tst_StatusBarHandlers::panelRelease_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QStringList>("opened");

    // Any button released over the link, at x 40 or 95, opens the home address; at 96 and beyond
    // nothing opens.
    QTest::newRow("link panel, left") << 40 << Qt::LeftButton << QStringList{home};
    QTest::newRow("link panel, right") << 40 << Qt::RightButton << QStringList{home};
    QTest::newRow("link panel, middle") << 95 << Qt::MiddleButton << QStringList{home};
    QTest::newRow("hint panel, left") << 96 << Qt::LeftButton << QStringList{};
    QTest::newRow("hint panel, right") << 400 << Qt::RightButton << QStringList{};
}

void tst_StatusBarHandlers::panelRelease()
{
    QFETCH(int, x);
    QFETCH(Qt::MouseButton, button);
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    // Opening the link must leave the hint panel as it was.
    const QString before = hintPanel(f);
    // The bar acts on the release alone.
    QTest::mouseRelease(bar, button, {}, QPoint(x, 9));
    QTEST(f.shell.opened, "opened");
    QCOMPARE(hintPanel(f), before);
    QCOMPARE(f.shell.beeps, 0);
    QVERIFY(f.dialogs.messages().isEmpty());
}

void tst_StatusBarHandlers::rightButtonOverLinkPanel()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    // Pressed and released over the link: the page opens, no menu comes up on the way.
    pressAndRelease(bar, Qt::RightButton, QPoint(40, 9));
    QCOMPARE(f.shell.opened, QStringList{home});
    QVERIFY(!f.w().popupMenu()->isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    // Pressed over the link and released over the rest of the bar: no page, as with the left.
    f.shell.clear();
    QWindow* window = f.w().windowHandle();
    // Coordinates are mapped into the main window, since these events go to its QWindow.
    QTest::mousePress(window, Qt::RightButton, {}, bar->mapTo(&f.w(), QPoint(40, 9)));
    QTest::mouseRelease(window, Qt::RightButton, {}, bar->mapTo(&f.w(), QPoint(300, 9)));
    QVERIFY(f.shell.opened.isEmpty());
    // A menu the right press may have opened is closed, so it does not stay up into later tests.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void tst_StatusBarHandlers::contextMenuOverWindowAndToolbar_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("toolbar") << "Panel2";
    QTest::newRow("window") << "Page1";
}

void tst_StatusBarHandlers::contextMenuOverWindowAndToolbar()
{
    QFETCH(QString, over);
    MainWindowFixture f;
    QVERIFY(f.start());
    auto* target = f.w().findChild<QWidget*>(over);
    QVERIFY(target);
    // Eight pixels in from the bottom-right corner; the check below makes sure the press lands on
    // target itself.
    const QPoint empty(target->width() - 8, target->height() - 8); // no control there
    QVERIFY(target->childAt(empty) == nullptr);
    pressAndRelease(target, Qt::RightButton, empty);
    QMenu* pop = f.w().popupMenu();
    // QTRY_VERIFY polls, since the menu may come up only after queued events are processed.
    QTRY_VERIFY(pop->isVisible());
    QVERIFY(f.shell.opened.isEmpty());
    pop->close();
}

void tst_StatusBarHandlers::panelsSeenByScreenReaders()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    QAccessibleInterface* barAccess = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(barAccess);
    QCOMPARE(barAccess->role(), QAccessible::StatusBar);
    QCOMPARE(barAccess->childCount(), 2);
    // Both panels get the same checks: screen rectangle, name, parent and index, and hit testing
    // at their centre.
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* panel = barAccess->child(i);
        QVERIFY(panel && panel->isValid());
        // Where the panel is on the screen, as a magnifier or a click by a screen reader needs it.
        const QRect r = bar->panelRect(i);
        // Accessible rectangles are in screen coordinates, so the panel rectangle is moved by the
        // bar's global origin.
        QCOMPARE(panel->rect(), QRect(bar->mapToGlobal(r.topLeft()), r.size()));
        QVERIFY(panel->rect().width() > 0 && panel->rect().height() > 0);
        QCOMPARE(panel->text(QAccessible::Name), bar->panel(i).text);
        QCOMPARE(panel->parent(), barAccess);
        QCOMPARE(barAccess->indexOfChild(panel), i);
        const QPoint middle = panel->rect().center();
        QCOMPARE(barAccess->childAt(middle.x(), middle.y()), panel);
    }
    QAccessibleInterface* link = barAccess->child(0);
    QCOMPARE(link->text(QAccessible::Name), QStringLiteral("quorvane.com"));
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(barAccess->child(1)->role(), QAccessible::StaticText);
    // The link's accessible area is exactly the 96 × 19 panel at the bar's left edge.
    QCOMPARE(QRect(bar->mapToGlobal(QPoint(0, 0)), QSize(96, 19)), link->rect());
    // A screen reader's press opens the link like a click.
    QAccessibleActionInterface* action = link->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.shell.opened, QStringList{home});
    // The hint panel offers no actions.
    QVERIFY(!barAccess->child(1)->actionInterface());
}

void tst_StatusBarHandlers::linkPanelShellFailureBeepsOnce()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    // With the shell set to fail, the click still records the address and gives exactly one beep
    // and no dialog.
    f.shell.succeed = false;
    QTest::mouseClick(f.ui().statusBar, Qt::LeftButton, {}, QPoint(40, 9));
    QCOMPARE(f.shell.opened, QStringList{home});
    QCOMPARE(f.shell.beeps, 1);
    QVERIFY(f.dialogs.messages().isEmpty());
}

void tst_StatusBarHandlers::linkPanelSwallowsErrors()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    // An error from the shell must not reach the user: no dialog and not even a beep.
    f.shell.failWith = QStringLiteral("no way out");
    // A right click on the link panel works like a left one.
    QTest::mouseClick(f.ui().statusBar, Qt::RightButton, {}, QPoint(40, 9));
    QCOMPARE(f.shell.opened, QStringList{home});
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.shell.beeps, 0);
}

void tst_StatusBarHandlers::resize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("hintWidth");

    // In every row the hint panel is the bar's width less 98, so a width of 98 leaves it 0.
    QTest::newRow("658") << 658 << 560;
    QTest::newRow("300") << 300 << 202;
    QTest::newRow("98: nothing left") << 98 << 0;
}

void tst_StatusBarHandlers::resize()
{
    QFETCH(int, width);
    MainWindowFixture f;
    QVERIFY(f.start());
    StatusBar* bar = f.ui().statusBar;
    bar->resize(width == 658 ? 500 : 658, 19); // a real change each time
    bar->resize(width, 19);
    // The link panel keeps its fixed 96 at any width.
    QTEST(bar->panel(1).width, "hintWidth");
    QCOMPARE(bar->panel(0).width, 96);
}

void tst_StatusBarHandlers::hintRouting_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("hint"); // empty: the control's own
    QTest::addColumn<QString>("shown");

    // The panel shows only the long part of the button's hint.
    QTest::newRow("reset button: long part") << "btnReset"
                                             << ""
                                             << " Reset Default Values ...";
    QTest::newRow("hint without a bar: whole") << "btnHelp"
                                               << ""
                                               << " Help ...";
    QTest::newRow("loan field") << "edtInterest2"
                                << ""
                                << " Enter the annual interest rate";
    // From "About|Long|Tail" only "Tail", the text after the second bar, is shown.
    QTest::newRow("two bars: after the second") << "btnAbout"
                                                << "About|Long|Tail"
                                                << "Tail";
    // Panel1 has no hint of its own and none from an ancestor, so the panel is emptied.
    QTest::newRow("no hinted ancestor: empty") << "Panel1"
                                               << ""
                                               << "";
}

void tst_StatusBarHandlers::hintRouting()
{
    QFETCH(QString, control);
    QFETCH(QString, hint);
    MainWindowFixture f;
    QVERIFY(f.start());
    QWidget* target = f.w().findChild<QWidget*>(control);
    QVERIFY(target);
    // The row's hint is set as a dynamic "hint" property, replacing the control's own.
    if (!hint.isEmpty())
        target->setProperty("hint", hint);
    // Come from a control with another hint, so that the panel changes.
    QTest::mouseMove(f.ui().btnUpdate);
    QCOMPARE(hintPanel(f), QStringLiteral(" Check for New Version ..."));
    QTest::mouseMove(target, QPoint(3, 3));
    QTEST(hintPanel(f), "shown");
}

void tst_StatusBarHandlers::lastWriterWins()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    QTest::mouseMove(f.ui().btnReset);
    QCOMPARE(hintPanel(f), QStringLiteral(" Reset Default Values ..."));
    // Onto the bar: the move writes the invitation, then the emptied hint empties the panel.
    moveOverBar(f, 40);
    QCOMPARE(hintPanel(f), QString());
    // At x 41 the hint is already empty and stays so, leaving only the move to write the
    // invitation.
    moveOverBar(f, 41);
    QCOMPARE(hintPanel(f), invitation);
    // Off to a place without a hint: the hint stays empty, the bar's text stays.
    QTest::mouseMove(f.ui().Panel1, QPoint(3, 3));
    QCOMPARE(hintPanel(f), invitation);
    // A control with a hint takes the panel back.
    QTest::mouseMove(f.ui().btnHelp);
    QCOMPARE(hintPanel(f), QStringLiteral(" Help ..."));
}

void tst_StatusBarHandlers::noTipsOverTheWindow()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    // Tooltips shown earlier are hidden first, so each check sees only its own event.
    QToolTip::hideText();
    for (QWidget* w :
         {static_cast<QWidget*>(f.ui().statusBar), static_cast<QWidget*>(f.ui().btnReset),
          static_cast<QWidget*>(f.ui().edtLoan)}) {
        // The tooltip event the window system sends on hover; the bar, a button and an edit field
        // must all show no tip.
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w, &tip);
        QVERIFY2(!QToolTip::isVisible(), qPrintable(w->objectName()));
    }
}

int main(int argc, char* argv[])
{
    // The runtime directory is created first, so it outlives the application.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_StatusBarHandlers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StatusBarHandlers.moc"
