/*
 * Checks the second tab of the main window, a page of HTML labels and a screenshot that is built
 * only when the tab first comes into sight. Each test starts a MainWindowFixture, switches to tab
 * 1 and looks up children of Page2 by object name. The anchor tests read every href from a label's
 * HTML and press on one at a point found by pointOnAnchor. They then expect the fixture's shell to
 * record exactly that address. The screenshot tests click the image and check the address, beeps,
 * cursor, hint panel and tooltip.
 */
#include "AnchorProbe.h"
#include "MainWindowFixture.h"
#include "platform/Application.h"
#include "platform/HtmlLabel.h"
#include "platform/ImageLabel.h"
#include "platform/UrlLabel.h"

#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QtTest>

namespace {

// Base address of every link on the page; each link adds its own query string.
const QString product = QStringLiteral("http://www.quorvane.com/amortizer.htm");

// Collects the href of each <a href="…"> tag in the label's HTML, in order; a tag with another
// attribute before href is not matched.
QStringList anchorsOf(const HtmlLabel& label)
{
    QStringList hrefs;
    // Static, so the pattern is compiled only once.
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">"));
    for (const auto& m : anchor.globalMatch(label.html()))
        hrefs.append(m.captured(1));
    return hrefs;
}

} // namespace

class tst_PromoPage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void layout_data();
    void layout();
    void anchors_data();
    void anchors();
    void screenShotClick_data();
    void screenShotClick();
    void screenShotShowsTheHandAndItsTip();

private:
    // Null until the page exists, that is before tab 1 has been shown.
    static HtmlLabel* label(MainWindowFixture& f, const QString& name)
    {
        return f.ui().Page2->findChild<HtmlLabel*>(name);
    }
    static ImageLabel* screenShot(MainWindowFixture& f)
    {
        return f.ui().Page2->findChild<ImageLabel*>(QStringLiteral("imgScreenShot"));
    }
};

void tst_PromoPage::init()
{
    // Each test uses the US English locale and an empty hint, since the Application object lives
    // across all tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Application::instance()->setHint(QString());
}

void tst_PromoPage::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Panel4") << "Panel4" << QRect(4, 5, 647, 300);
    QTest::newRow("HTMLabel3") << "HTMLabel3" << QRect(10, 12, 207, 20);
    QTest::newRow("HTMLabel2") << "HTMLabel2" << QRect(11, 40, 368, 177);
    QTest::newRow("imgScreenShot") << "imgScreenShot" << QRect(383, 12, 250, 181);
    QTest::newRow("HTMLabel1") << "HTMLabel1" << QRect(10, 219, 629, 76);
}

void tst_PromoPage::layout()
{
    QFETCH(QString, name);
    MainWindowFixture f;
    QVERIFY(f.start());
    QCOMPARE(f.ui().nbkMain->tabText(1), QStringLiteral("Try Quorvane Amortizer"));
    // The page is made when it first comes into sight, the screenshot read with it.
    QVERIFY(!f.ui().Page2->findChild<QWidget*>(name));
    f.ui().nbkMain->setCurrentIndex(1);
    QWidget* w = f.ui().Page2->findChild<QWidget*>(name);
    QVERIFY(w);
    QTEST(w->geometry(), "geometry");
    QVERIFY(w->isVisible());
    // The resource image is converted to the pixmap's own format, so only the pixels have to
    // match.
    QCOMPARE(screenShot(f)->pixmap().toImage(),
             QImage(QStringLiteral(":/pictures/amortizer.png"))
                 .convertToFormat(screenShot(f)->pixmap().toImage().format()));
}

void tst_PromoPage::anchors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("href"); // every anchor of the label
    QTest::addColumn<int>("count");
    // The button varies by row to show that any button follows a link.
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("title: source tag, right button")
        << "HTMLabel3" << product + "?source=ksv1200" << 1 << Qt::RightButton;
    // The description label holds the same anchor twice, hence a count of 2.
    QTest::newRow("description: ref tag, left button")
        << "HTMLabel2" << product + "?ref=ksv1200" << 2 << Qt::LeftButton;
    QTest::newRow("contents: ref tag, middle button")
        << "HTMLabel1" << product + "?ref=ksv1200" << 1 << Qt::MiddleButton;
}

void tst_PromoPage::anchors()
{
    QFETCH(QString, name);
    QFETCH(QString, href);
    QFETCH(int, count);
    QFETCH(Qt::MouseButton, button);
    MainWindowFixture f;
    QVERIFY(f.start());
    f.ui().nbkMain->setCurrentIndex(1);
    HtmlLabel* l = label(f, name);
    QVERIFY(l);
    // Fixed in the text: the product code, no edition word.
    QCOMPARE(anchorsOf(*l), QStringList(count, href));
    // The test treats a negative x as no point found over the anchor.
    const QPoint at = pointOnAnchor(*l, href);
    QVERIFY(at.x() >= 0);
    // The link opens on the press, before any release, and without a beep.
    QTest::mousePress(l, button, {}, at);
    QCOMPARE(f.shell.opened, QStringList{href});
    QCOMPARE(f.shell.beeps, 0);
    QTest::mouseRelease(l, button, {}, at);
    // The release must not open the address a second time.
    QCOMPARE(f.shell.opened.size(), 1);
}

void tst_PromoPage::screenShotClick_data()
{
    QTest::addColumn<bool>("succeed");
    QTest::addColumn<int>("beeps");

    QTest::newRow("opened") << true << 0;
    QTest::newRow("shell failed: one beep") << false << 1;
}

void tst_PromoPage::screenShotClick()
{
    QFETCH(bool, succeed);
    MainWindowFixture f;
    QVERIFY(f.start());
    f.ui().nbkMain->setCurrentIndex(1);
    f.shell.succeed = succeed;
    // (120, 90) lies well inside the 250 × 181 screenshot.
    QTest::mouseClick(screenShot(f), Qt::LeftButton, {}, QPoint(120, 90));
    // The screenshot's address carries a longer ref tag than the label links.
    const QString address = product + QStringLiteral("?ref=ksv1200FreeAboutAmortizer");
    QCOMPARE(f.shell.opened, QStringList{address});
    QCOMPARE(f.ui().UrlOnline->URL(), address); // through the hidden URL label
    QTEST(f.shell.beeps, "beeps");
    // Neither outcome may show a message; a failed open only beeps.
    QVERIFY(f.dialogs.messages().isEmpty());
}

void tst_PromoPage::screenShotShowsTheHandAndItsTip()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    f.ui().nbkMain->setCurrentIndex(1);
    ImageLabel* shot = screenShot(f);
    // Until the mouse has moved over it the screenshot shows the arrow.
    QCOMPARE(shot->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(shot, QPoint(120, 90));
    QCOMPARE(shot->cursor().shape(), Qt::PointingHandCursor);
    // Hovering also writes the screenshot's hint into panel 1 of the status bar.
    QCOMPARE(f.ui().statusBar->panel(1).text,
             QStringLiteral("Click to go online and learn more about Quorvane Amortizer"));
    QTest::mouseMove(label(f, QStringLiteral("HTMLabel2")), QPoint(300, 170));
    QCOMPARE(shot->cursor().shape(), Qt::PointingHandCursor); // nothing sets it back

    // A leftover tooltip is hidden first, so the check below sees only the one this event raises.
    QToolTip::hideText();
    // A tooltip event at the same point, with its global position, as the window system sends on
    // hover.
    QHelpEvent tip(QEvent::ToolTip, QPoint(120, 90), shot->mapToGlobal(QPoint(120, 90)));
    QApplication::sendEvent(shot, &tip);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Click to go online and learn more about Quorvane Amortizer"));
    QToolTip::hideText();
}

int main(int argc, char* argv[])
{
    // The temporary runtime directory is made before the Application and named in XDG_RUNTIME_DIR;
    // declared first, it is removed only after the application is gone.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    // The title given to the windows under test.
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_PromoPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PromoPage.moc"
