/*
 * Qt Test suite for the two-loan payment calculator's main window, driven through
 * MainWindowFixture. Each test builds its own fixture and must call start() before touching any
 * widget. The tests type, click, paste and take screenshots, then check the shown term, payment,
 * interest and total texts, the values the window captured (lastValues), the messages and help
 * commands the fixture recorded, the menus and the colours. Row-driven tests pair a _data method
 * that declares columns and rows with a body that fetches them. init resets the default locale
 * before every test, because some rows switch to de_DE.
 */
#include "ColourScheme.h"
#include "MainWindowFixture.h"
#include "platform/Application.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "platform/ScreenPlacement.h"
#include "platform/StatusBar.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QtTest>

// Each private slot is a test function run by QTest::qExec; the _data slots feed rows to the slot
// of the same name without the suffix.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so a row that sets de_DE
    // cannot change the "$786.70"-style expectations of the tests after it.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void startComputesBothLoans_data();
    void startComputesBothLoans();
    void recalculation_data();
    void recalculation();
    void tooManyPaymentsIsAConversionError();
    void typedPaymentIsReplacedButCaptured();
    void frequencyChangeRecalculatesAtOnce();
    void frequencyTextIsValidatedAfterEveryKeystroke();
    void constantCanBePasted();
    void loansAreIndependent();
    void unreadableAmountTakesTheFocusBack_data();
    void unreadableAmountTakesTheFocusBack();
    void helpCommands();
    void firstStartOffersTopic10000();
    void centerForm_data();
    void centerForm();
    void menusHoldHiddenAndDisabledEntries();
    void separatorsAreLines_data();
    void separatorsAreLines();
    void activeTabCaptionIsBlue();
    void opensCentredOnScreen();
    void colourSchemes_data();
    void colourSchemes();
    void termLabelFitsItsText_data();
    void termLabelFitsItsText();
    void frequencyRowsAre15PixelsHigh();
    void controlsCarryAccessibleNames();
};

// The start figures must equal a 100,000 loan (283,212.15 total minus 183,212.15 interest) at
// 8.750% over 360 monthly payments. In de_DE the amounts swap the separators and end in a no-break
// space and the euro sign. The word "years." is not translated; only its number is.
void tst_MainWindow::startComputesBothLoans_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("interest");
    QTest::addColumn<QString>("total");

    QTest::newRow("en_US") << "en_US"
                           << "30.00 years."
                           << "$786.70"
                           << "$183,212.15"
                           << "$283,212.15";
    QTest::newRow("de_DE") << "de_DE"
                           << "30,00 years." << QString::fromUtf8("786,70\u00a0€")
                           << QString::fromUtf8("183.212,15\u00a0€")
                           << QString::fromUtf8("283.212,15\u00a0€");
}

// The locale is set before the fixture exists, so the window is built and formats its figures
// under it.
void tst_MainWindow::startComputesBothLoans()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    QVERIFY(f.start());
    // The same column names are checked against both panels, so loan 1 and loan 2 must start with
    // identical results.
    for (int loan = 1; loan <= 2; ++loan) {
        const auto& c = loan == 1 ? f.w().panel1().controls() : f.w().panel2().controls();
        QTEST(c.lblTerm->text(), "term");
        QTEST(c.edtPayment->text(), "payment");
        QTEST(c.edtInterestPaid->text(), "interest");
        QTEST(c.edtTotalPaid->text(), "total");
    }
    // 360 payments at 12 a year is the 30.00 years expected above.
    QCOMPARE(f.ui().edtTerm->text(), QStringLiteral("360"));
    // The rate keeps three decimals, with the decimal separator of the row's locale.
    QCOMPARE(f.ui().edtInterest->text(), locale == "de_DE" ? "8,750" : "8.750");
    QCOMPARE(f.ui().cbFrequency->currentText(), QStringLiteral("Monthly 12"));
    // On start the keyboard focus is expected in loan 1's amount field.
    QCOMPARE(QApplication::focusWidget(), f.ui().edtLoan);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Worked rows. With a rate of 0, 100000 / 360 = 277.78. With 0 payments, payment and total are 0
// and the interest is 0 − 100000, which en_US shows in parentheses. Annually 1 at 8.75% gives
// 100000 × 1.0875 = 108,750.
void tst_MainWindow::recalculation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("frequency"); // chosen from the list
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("rate"); // typed digits only, the field keeps three decimals
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("interest");
    QTest::addColumn<QString>("total");

    QTest::newRow("rate 0") << "en_US"
                            << "100000"
                            << "Monthly 12"
                            << "360"
                            << "0"
                            << "30.00 years."
                            << "$277.78"
                            << "$0.00"
                            << "$100,000.00";
    QTest::newRow("no payments") << "en_US"
                                 << "100000"
                                 << "Monthly 12"
                                 << "0"
                                 << "8.75"
                                 << "0.00 years."
                                 << "$0.00"
                                 << "($100,000.00)"
                                 << "$0.00";
    QTest::newRow("12 monthly is one year") << "en_US"
                                            << "100000"
                                            << "Monthly 12"
                                            << "12"
                                            << "8.75"
                                            << "1.00 year."
                                            << "$8,733.56"
                                            << "$4,802.70"
                                            << "$104,802.70";
    QTest::newRow("1 annually is one year") << "en_US"
                                            << "100000"
                                            << "Annually 1"
                                            << "1"
                                            << "8.75"
                                            << "1.00 year."
                                            << "$108,750.00"
                                            << "$8,750.00"
                                            << "$108,750.00";
    // 364 / 365 = 0.997 shows as 1.00 and takes the singular "year.", so the word follows the
    // rounded figure. The payment is 1000 / 364 = 2.747, shown as 2.75.
    QTest::newRow("364 daily shows 1.00 year") << "en_US"
                                               << "1000"
                                               << "Daily 365"
                                               << "364"
                                               << "0"
                                               << "1.00 year."
                                               << "$2.75"
                                               << "$0.00"
                                               << "$1,000.00";
    QTest::newRow("6 monthly is half a year") << "en_US"
                                              << "600"
                                              << "Monthly 12"
                                              << "6"
                                              << "0"
                                              << "0.50 years."
                                              << "$100.00"
                                              << "$0.00"
                                              << "$600.00";
    // 3 / 24 = 0.125, which the term label shows as 0.13.
    QTest::newRow("3 bimonthly rounds 0.125 up") << "en_US"
                                                 << "300"
                                                 << "Bimonthly 24"
                                                 << "3"
                                                 << "0"
                                                 << "0.13 years."
                                                 << "$100.00"
                                                 << "$0.00"
                                                 << "$300.00";
    QTest::newRow("one year with a decimal comma")
        << "de_DE"
        << "1200"
        << "Monthly 12"
        << "12"
        << "0"
        << "1,00 year." << QString::fromUtf8("100,00\u00a0€") << QString::fromUtf8("0,00\u00a0€")
        << QString::fromUtf8("1.200,00\u00a0€");
    // An emptied amount field is read as 0, so every result is $0.00 and no error is raised.
    QTest::newRow("emptied amount counts as 0") << "en_US"
                                                << ""
                                                << "Monthly 12"
                                                << "360"
                                                << "8.75"
                                                << "30.00 years."
                                                << "$0.00"
                                                << "$0.00"
                                                << "$0.00";
    // A negative amount gives negative results: parentheses under en_US, a leading minus under
    // de_DE, as the next row shows.
    QTest::newRow("negative amount") << "en_US"
                                     << "-100000"
                                     << "Monthly 12"
                                     << "360"
                                     << "8.75"
                                     << "30.00 years."
                                     << "($786.70)"
                                     << "($183,212.15)"
                                     << "($283,212.15)";
    QTest::newRow("negative amount, decimal comma")
        << "de_DE"
        << "-100000"
        << "Monthly 12"
        << "360"
        << "8,75"
        << "30,00 years." << QString::fromUtf8("-786,70\u00a0€")
        << QString::fromUtf8("-183.212,15\u00a0€") << QString::fromUtf8("-283.212,15\u00a0€");
}

void tst_MainWindow::recalculation()
{
    QFETCH(QString, locale);
    QFETCH(QString, amount);
    QFETCH(QString, frequency);
    QFETCH(QString, payments);
    QFETCH(QString, rate);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    u.cbFrequency->setCurrentIndex(u.cbFrequency->findText(frequency));
    // Each typed field is handed the widget to move to next, so the amount and term are in place
    // before the rate is set.
    MainWindowFixture::type(u.edtLoan, amount, u.edtTerm);
    MainWindowFixture::type(u.edtTerm, payments, u.edtInterest);
    u.edtInterest->setValue(QLocale().toDouble(rate));
    // Leaving the amount field last means the checked texts come from all four inputs together.
    MainWindowFixture::leave(u.edtLoan);
    QTEST(u.lblTerm->text(), "term");
    QTEST(u.edtPayment->text(), "payment");
    QTEST(u.edtInterestPaid->text(), "interest");
    QTEST(u.edtTotalPaid->text(), "total");
    QVERIFY2(f.dialogs.messages().isEmpty(), "no error reported");
}

// 2147483648 is one past the largest 32-bit signed int. The label still shows 2147483648 / 12 =
// 178956970.67 years.
void tst_MainWindow::tooManyPaymentsIsAConversionError()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    MainWindowFixture::type(u.edtTerm, QStringLiteral("2147483648"), u.edtInterest);
    // The term label is updated first; the results keep what they showed.
    QCOMPARE(u.lblTerm->text(), QStringLiteral("178956970.67 years."));
    QCOMPARE(u.edtPayment->text(), QStringLiteral("$786.70"));
    QCOMPARE(u.edtTotalPaid->text(), QStringLiteral("$283,212.15"));
    // The failure is reported as exactly one message, and lastValues still holds the failing term.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY(f.dialogs.messages().first().text.startsWith("An unidentified error has occurred."));
    QCOMPARE(f.w().lastValues(1).term, 2147483648.0);
}

// A typed payment is overwritten by the computed one on screen, but lastValues keeps the typed 500
// until the next recalculation.
void tst_MainWindow::typedPaymentIsReplacedButCaptured()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    MainWindowFixture::type(u.edtPayment, QStringLiteral("500"), u.edtLoan);
    QCOMPARE(u.edtPayment->text(), QStringLiteral("$786.70"));
    QCOMPARE(f.w().lastValues(1).payment, 500.0);
    MainWindowFixture::leave(u.edtTerm); // the next recalculation captures the computed one
    // The computed payment is compared within 1e-6 because only the display rounds it to 786.70.
    QVERIFY(qAbs(f.w().lastValues(1).payment - 786.700406) < 1e-6);
}

// Down from "Monthly 12" selects "Quarterly 4" and recalculates while the focus stays in the box:
// 360 payments / 4 = 90.00 years. freqCode 7 here pairs with 6 for monthly further down.
void tst_MainWindow::frequencyChangeRecalculatesAtOnce()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    u.cbFrequency->setFocus(Qt::TabFocusReason);
    QTest::keyClick(u.cbFrequency, Qt::Key_Down); // "Quarterly 4", still in the box
    QCOMPARE(u.cbFrequency->currentText(), QStringLiteral("Quarterly 4"));
    QCOMPARE(QApplication::focusWidget(), u.cbFrequency);
    QCOMPARE(u.lblTerm->text(), QStringLiteral("90.00 years."));
    QCOMPARE(f.w().lastValues(1).freqCode, 7);
}

// The caret goes to the end before each key. Appending X and deleting the last character ("Monthly
// 1") are both undone straight away, and the frequency stays at code 6.
void tst_MainWindow::frequencyTextIsValidatedAfterEveryKeystroke()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    QLineEdit* edit = u.cbFrequency->lineEdit();
    u.cbFrequency->setFocus(Qt::TabFocusReason);
    edit->end(false);
    QTest::keyClick(u.cbFrequency, Qt::Key_X);
    QCOMPARE(u.cbFrequency->currentText(), QStringLiteral("Monthly 12"));
    edit->end(false);
    QTest::keyClick(u.cbFrequency, Qt::Key_Backspace);
    QCOMPARE(u.cbFrequency->currentText(), QStringLiteral("Monthly 12"));
    QCOMPARE(f.w().lastValues(1).freqCode, 6);
}

// Pasting over the whole selected text must be accepted like a typed entry. "Constant" maps to
// freqCode 0.
void tst_MainWindow::constantCanBePasted()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    u.cbFrequency->setFocus(Qt::TabFocusReason);
    u.cbFrequency->lineEdit()->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("Constant"));
    u.cbFrequency->lineEdit()->paste();
    MainWindowFixture::leave(u.edtTerm);
    QCOMPARE(u.cbFrequency->currentText(), QStringLiteral("Constant"));
    QCOMPARE(f.w().lastValues(1).freqCode, 0);
    QCOMPARE(u.lblTerm->text(), QStringLiteral("15.00 years.")); // 360 / 24
    // $8,750.00 is 8.75% of 100,000.
    QCOMPARE(u.edtPayment->text(), QStringLiteral("$8,750.00"));
}

// Each panel keeps its own lastValues. Typing into loan 2's term or payment changes neither loan
// 1's entry nor its shown results.
void tst_MainWindow::loansAreIndependent()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    MainWindowFixture::type(u.edtTerm2, QStringLiteral("12"), u.edtInterest2);
    QCOMPARE(u.lblTerm2->text(), QStringLiteral("1.00 year."));
    QCOMPARE(u.lblTerm->text(), QStringLiteral("30.00 years."));
    QCOMPARE(f.w().lastValues(2).term, 12.0);
    QCOMPARE(f.w().lastValues(1).term, 360.0);
    MainWindowFixture::type(u.edtPayment2, QStringLiteral("1"), u.edtLoan);
    QCOMPARE(f.w().lastValues(2).payment, 1.0);
    QCOMPARE(u.edtPayment->text(), QStringLiteral("$786.70"));
}

namespace {

// Counts the focus-ins of a widget.
class FocusInCounter : public QObject
{
public:
    // Parented to the watched widget and installed as its event filter, so it sees that widget's
    // events from construction on.
    explicit FocusInCounter(QWidget* watched) : QObject(watched)
    {
        watched->installEventFilter(this);
    }
    // Number of FocusIn events seen since construction.
    int count = 0;

protected:
    // Returning false only observes: the event still reaches the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            ++count;
        return false;
    }
};

// Exact field-by-field comparison of all five values, enough here because the test checks that a
// stored entry did not change at all.
bool operator==(const TfrmMain::LastValues& a, const TfrmMain::LastValues& b)
{
    return a.loan == b.loan && a.interest == b.interest && a.term == b.term &&
           a.payment == b.payment && a.freqCode == b.freqCode;
}

} // namespace

// clicked is the objectName of a loan 2 field the pointer goes to. loan2Fails puts the overflowing
// payment count into loan 2 first, so any recalculation of loan 2 would raise an error message.
void tst_MainWindow::unreadableAmountTakesTheFocusBack_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("loan2Fails");

    QTest::newRow("amount of loan 2") << "edtLoan2" << false;
    QTest::newRow("number of payments of loan 2") << "edtTerm2" << false;
    QTest::newRow("rate of loan 2") << "edtInterest2" << false;
    QTest::newRow("loan 2 holds a failing number of payments") << "edtLoan2" << true;
}

// A lone "-" cannot be read as an amount. Clicking another field must send the focus back to the
// amount without the other field ever getting focus, and put back the last good amount,
// 100,000.00. Loan 2 must not be recalculated, loan 1 must keep its amount, and no dialog may be
// shown.
void tst_MainWindow::unreadableAmountTakesTheFocusBack()
{
    QFETCH(QString, clicked);
    QFETCH(bool, loan2Fails);
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    // Set directly with setValue, so no recalculation happens until the click.
    if (loan2Fails)
        u.edtTerm2->setValue(2147483648.0); // would raise a conversion error when recalculated
    const double amount1 = f.w().lastValues(1).loan;
    const TfrmMain::LastValues loan2 = f.w().lastValues(2);
    auto* other = f.w().findChild<QLineEdit*>(clicked);
    QVERIFY(other);
    // Installed before the click, so a brief focus-in on the way would still be counted.
    const FocusInCounter otherEntered(other);

    u.edtLoan->setFocus(Qt::TabFocusReason);
    u.edtLoan->selectAll();
    QTest::keyClick(u.edtLoan, Qt::Key_Minus);
    QCOMPARE(u.edtLoan->text(), QStringLiteral("-"));
    // 10 pixels in from the left, halfway down, inside the target field.
    const QPoint at(10, other->height() / 2);
    QTest::mousePress(other, Qt::LeftButton, {}, at);
    QTest::mouseRelease(other, Qt::LeftButton, {}, at);
    QTest::qWait(50); // anything queued on the way has run

    QCOMPARE(QApplication::focusWidget(), u.edtLoan);
    QCOMPARE(u.edtLoan->text(), QStringLiteral("100,000.00")); // the amount to type again
    QCOMPARE(otherEntered.count, 0);
    QVERIFY(f.w().lastValues(2) == loan2);       // loan 2 was not recalculated
    QCOMPARE(f.w().lastValues(1).loan, amount1); // recalculated with the amount it had
    QVERIFY2(f.dialogs.messages().isEmpty(), "no error reported");
}

// Commands recorded during start are cleared first. F1 in a field and the Help button record the
// same pair, and the two menu entries each record their own. Help is opened on the .hlp file in
// the fixture's directory, and closing the window adds a final (2, 0).
void tst_MainWindow::helpCommands()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    f.help.commands.clear();
    QTest::keyClick(u.edtInterest2, Qt::Key_F1);
    u.btnHelp->click();
    u.SearchforHelpOn1->trigger();
    u.HowtoUseHelp1->trigger();
    const QList<QPair<int, qint64>> expected{{3, 0}, {3, 0}, {0x0105, 0}, {4, 0}};
    QCOMPARE(f.help.commands, expected);
    QCOMPARE(f.help.files.last(), QDir(f.dir()).filePath(QStringLiteral("kestrava.hlp")));
    QVERIFY(f.close());
    QCOMPARE(f.help.commands.last(), (QPair<int, qint64>(2, 0)));
}

// The first command recorded by a fresh start carries 10000 as its data, and after start hasRun
// reports true.
void tst_MainWindow::firstStartOffersTopic10000()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    QCOMPARE(f.help.commands.value(0), (QPair<int, qint64>(1, 10000)));
    QVERIFY(f.w().hasRun());
}

// Worked rows for a 600×400 window at (100,100). A 200×100 form gives 100 + 400/2 = 300 and 100 +
// 300/2 = 250. A width of 901 gives 100 + (−301)/2 = −50, clamped to 0. A 603×403 form gives
// (−3)/2 = −1, since C++ division truncates toward zero, so the position is 99. In the last row
// (601 − 200)/2 = 200 and (401 − 100)/2 = 150.
void tst_MainWindow::centerForm_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("centred") << QRect(100, 100, 600, 400) << QSize(200, 100) << QPoint(300, 250);
    QTest::newRow("301 wider: -50 stored as 0")
        << QRect(100, 100, 600, 400) << QSize(901, 100) << QPoint(0, 250);
    QTest::newRow("difference -3 gives -1, not -2")
        << QRect(100, 100, 600, 400) << QSize(603, 403) << QPoint(99, 99);
    QTest::newRow("odd difference truncates")
        << QRect(0, 0, 601, 401) << QSize(200, 100) << QPoint(200, 150);
}

// The window manager may add a frame or move the window, so the result is compared with the
// formula applied to the real frame. The fixed point from the row is checked only when the frame
// matches the requested rectangle.
void tst_MainWindow::centerForm()
{
    QFETCH(QRect, main);
    QFETCH(QSize, form);
    QFETCH(QPoint, expected);
    MainWindowFixture f;
    QVERIFY(f.start());
    QWidget main_(nullptr);
    // CenterForm reads the main window's outer bounds; a plain top-level stands in for them.
    f.w().setGeometry(main);
    QWidget dialog;
    dialog.resize(form);
    // Read after setGeometry, because CenterForm works from the outer bounds.
    const QRect outer = f.w().frameGeometry();
    f.w().CenterForm(&dialog);
    const QPoint got = dialog.frameGeometry().topLeft();
    // std::max clamps a negative offset to 0, and the division truncates toward zero as in the
    // rows above.
    const QPoint want(
        std::max(outer.left() + (outer.width() - dialog.frameGeometry().width()) / 2, 0),
        std::max(outer.top() + (outer.height() - dialog.frameGeometry().height()) / 2, 0));
    QCOMPARE(got, want);
    if (outer.size() == main.size() && outer.topLeft() == main.topLeft())
        QCOMPARE(got, expected);
}

// Print Setup, Print and Product Info stay in the menus but are hidden. The two print entries are
// also disabled, the email submenu is hidden, and Contents answers F1.
void tst_MainWindow::menusHoldHiddenAndDisabledEntries()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    for (QAction* hidden : {u.mnuFilePrintSetup, u.mnuFilePrint, u.mnuInternetProductInfo})
        QVERIFY(!hidden->isVisible());
    QVERIFY(!u.mnuFilePrintSetup->isEnabled());
    QVERIFY(!u.mnuFilePrint->isEnabled());
    QVERIFY(!u.mnuInternetEmail->menuAction()->isVisible());
    QCOMPARE(u.Contents1->shortcut(), QKeySequence(Qt::Key_F1));
    // The popup's order, separators included, is fixed. Entry 2, the printer setup, is both hidden
    // and disabled.
    QMenu* pop = f.w().popupMenu();
    QStringList names;
    for (QAction* a : pop->actions())
        names << a->objectName();
    QCOMPARE(names, QStringList({"mnuPopReset", "N14", "mnuPopPrinterSetup", "mnuPopPrint", "N15",
                                 "mnuPopSchedule", "mnuPopAbout", "N1", "mnuPopExit"}));
    QVERIFY(!pop->actions().at(2)->isVisible() && !pop->actions().at(2)->isEnabled());
    for (QAction* hiddenSeparator : {u.N4, u.N6})
        QVERIFY(hiddenSeparator->isSeparator() && !hiddenSeparator->isVisible());
}

// Each row names a menu, an entry, the separator after it, and the entry the Down key reaches from
// there. For N12 a hidden submenu also lies in between.
void tst_MainWindow::separatorsAreLines_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("next"); // where the down arrow goes from `from`

    QTest::newRow("File: N3") << "File1"
                              << "mnuFileSchedule"
                              << "N3"
                              << "mnuFileExit";
    QTest::newRow("Online: N12 (hidden submenu before it)") << "Internet1"
                                                            << "mnuInternetBlog"
                                                            << "N12"
                                                            << "mnuInternetDownload";
    QTest::newRow("Online: N11") << "Internet1"
                                 << "mnuInternetDownload"
                                 << "N11"
                                 << "mnuInternetUpdate";
    QTest::newRow("On the Web: N17") << "mnuInternetWeb"
                                     << "mnuInternetSuggest"
                                     << "N17"
                                     << "mnuInternetPartner1";
    QTest::newRow("Help: N8") << "Help1"
                              << "Contents1"
                              << "N8"
                              << "SearchforHelpOn1";
    QTest::newRow("Help: N9") << "Help1"
                              << "HowtoUseHelp1"
                              << "N9"
                              << "About1";
}

// Opens the menu for real, so both the separator's drawn height and keyboard and mouse navigation
// are checked.
void tst_MainWindow::separatorsAreLines()
{
    QFETCH(QString, menu);
    QFETCH(QString, from);
    QFETCH(QString, separator);
    QFETCH(QString, next);
    MainWindowFixture f;
    QVERIFY(f.start());
    // An entry of a menu by its name; a submenu stands in its menu by its own action.
    const auto entry = [&f](const QString& name) -> QAction* {
        if (auto* sub = f.w().findChild<QMenu*>(name))
            return sub->menuAction();
        return f.w().findChild<QAction*>(name);
    };
    auto* m = f.w().findChild<QMenu*>(menu);
    QAction* line = entry(separator);
    QVERIFY(m && line && entry(from) && entry(next));
    QVERIFY(line->isSeparator());
    QVERIFY(line->isVisible());

    // Action geometry is only meaningful once the popup is shown and exposed.
    m->popup(f.w().mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // A thin line, not a blank row of an entry's height.
    QVERIFY2(m->actionGeometry(line).height() < m->actionGeometry(entry(next)).height() / 2,
             qPrintable(QString::number(m->actionGeometry(line).height())));
    // The arrow keys pass over it, and the pointer over it highlights nothing.
    m->setActiveAction(entry(from));
    QTest::keyClick(m, Qt::Key_Down);
    QCOMPARE(m->activeAction(), entry(next));
    QTest::mouseMove(m, m->actionGeometry(line).center());
    QVERIFY(m->activeAction() != line);
    // Hiding may take an event-loop turn, hence QTRY.
    QTest::keyClick(m, Qt::Key_Escape);
    QTRY_VERIFY(!m->isVisible());
}

// Both the tab text colour property and the drawn pixels are checked, in both directions: tab 0
// active, then tab 1 active.
void tst_MainWindow::activeTabCaptionIsBlue()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    QTabBar* tabs = f.ui().nbkMain->tabBar();
    QCOMPARE(tabs->font().family(), QStringLiteral("Arial"));
    QCOMPARE(tabs->font().pixelSize(), 12);
    // Blue pixels of a tab's caption in the bar as it is drawn.
    const auto bluePixels = [tabs](int index) {
        const QImage shot = tabs->grab().toImage();
        const QRect r = tabs->tabRect(index).adjusted(3, 3, -3, -3);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 110 && c.green() < 110;
            }
        }
        return n;
    };
    for (int active : {0, 1}) {
        // With two tabs, 1 − active is the other one.
        const int inactive = 1 - active;
        if (tabs->currentIndex() != active) {
            // A real click on the other tab's caption.
            const QPoint at = tabs->tabRect(active).center();
            QTest::mousePress(tabs, Qt::LeftButton, {}, at);
            QTest::mouseRelease(tabs, Qt::LeftButton, {}, at);
        }
        QCOMPARE(f.ui().nbkMain->currentIndex(), active);
        QCOMPARE(tabs->tabTextColor(active), QColor(Qt::blue));
        // An invalid colour means the inactive tab uses the default text colour.
        QVERIFY(!tabs->tabTextColor(inactive).isValid());
        QVERIFY2(bluePixels(active) > 10, "the active caption is drawn in blue");
        QCOMPARE(bluePixels(inactive), 0);
    }
}

// Built as the program builds it rather than through the fixture: centred first, then shown.
void tst_MainWindow::opensCentredOnScreen()
{
    // As the program starts: placed, then shown.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingHelp help;
    TfrmMain window(dir.path());
    centerOnScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->geometry();
    // By its outer size as shown: laid out and with its frame.
    const auto expected = [&window, &screen] {
        const QRect outer = window.frameGeometry();
        return QPoint(screen.left() + std::max((screen.width() - outer.width()) / 2, 0),
                      screen.top() + std::max((screen.height() - outer.height()) / 2, 0));
    };
    // Without a frame taller than the client area, frame and client geometry would agree and the
    // check would not tell them apart.
    QVERIFY(window.frameGeometry().height() > window.geometry().height()); // a frame to count
    QTRY_COMPARE(window.frameGeometry().topLeft(), expected());
    // The window opens at its size hint.
    QCOMPARE(window.size(), window.sizeHint());
}

// Light means the desktop's scheme as found; dark installs one for the row.
void tst_MainWindow::colourSchemes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("the desktop's light scheme") << false;
    QTest::newRow("a dark scheme") << true;
}

// The scheme object is created before the fixture, so the window starts under it, and the
// unique_ptr keeps it alive until the test returns.
void tst_MainWindow::colourSchemes()
{
    QFETCH(bool, dark);
    std::unique_ptr<SchemeInForce> scheme;
    if (dark)
        scheme = std::make_unique<SchemeInForce>(darkScheme());
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    // 12000 monthly payments make the long "1000.00 years." label, which must also be readable.
    MainWindowFixture::type(u.edtTerm, QStringLiteral("12000"), u.edtInterest); // a long term
    u.edtInterest->clearFocus(); // no field shows its focus frame or caret
    QWidget* window = &f.w();
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.size(), window->size());

    // The fields keep their colours, with dark figures on them.
    const QList<QWidget*> inputs{u.edtLoan,  u.cbFrequency,  u.edtTerm,  u.edtInterest,
                                 u.edtLoan2, u.cbFrequency2, u.edtTerm2, u.edtInterest2};
    const QList<QWidget*> results{u.edtPayment,  u.edtInterestPaid,  u.edtTotalPaid,
                                  u.edtPayment2, u.edtInterestPaid2, u.edtTotalPaid2};
    // Results must sit on yellow and inputs on white under either scheme, with dark text of
    // contrast at least 4.5.
    for (QWidget* field : inputs + results) {
        // Inside the field's frame; of a list box only its edit box.
        QWidget* text = field;
        if (auto* box = qobject_cast<QComboBox*>(field))
            text = box->lineEdit();
        const Shown shown = shownIn(shot, areaOf(text, window, text == field ? 4 : 1));
        const QColor design = results.contains(field) ? QColor(Qt::yellow) : QColor(Qt::white);
        QCOMPARE(shown.background, design);
        QVERIFY2(shown.contrast() >= 4.5 && shown.text.lightnessF() < 0.5,
                 qPrintable(field->objectName() + QLatin1String(": ") + shown.text.name() +
                            QLatin1String(" on ") + shown.background.name()));
    }
    // Every label of the panels, the term labels among them.
    for (QLabel* label : u.Page1->findChildren<QLabel*>()) {
        const Shown shown = shownIn(shot, areaOf(label, window));
        QVERIFY2(shown.contrast() >= 4.5,
                 qPrintable(label->objectName() + QLatin1String(": ") + shown.text.name() +
                            QLatin1String(" on ") + shown.background.name()));
    }
    // The status bar's link, still blue.
    StatusBar* bar = u.statusBar;
    // Panel 0 holds the link. Its rectangle is mapped into window coordinates to match the
    // screenshot.
    const QRect link = bar->panelRect(0);
    const Shown shown = shownIn(shot, QRect(bar->mapTo(window, link.topLeft()), link.size()));
    QVERIFY2(shown.contrast() >= 4.5,
             qPrintable(shown.text.name() + QLatin1String(" on ") + shown.background.name()));
    // Under any scheme the link stays clearly blue; under the light scheme it must be pure
    // Qt::blue.
    QVERIFY(shown.text.blue() > shown.text.red() + 40 && shown.text.blue() > shown.text.green());
    if (!dark)
        QCOMPARE(shown.text, QColor(Qt::blue));
}

// 1200 / 12 = 100, 12000 / 12 = 1000 and 100000 / 1 = 100000. The term shows no grouping separator
// ("100000.00", not "100,000.00").
void tst_MainWindow::termLabelFitsItsText_data()
{
    QTest::addColumn<QString>("frequency");
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("term");

    QTest::newRow("100 years") << "Monthly 12"
                               << "1200"
                               << "100.00 years.";
    QTest::newRow("1000 years") << "Monthly 12"
                                << "12000"
                                << "1000.00 years.";
    QTest::newRow("100000 years") << "Annually 1"
                                  << "100000"
                                  << "100000.00 years.";
}

// For each panel the label's left edge is noted first, then must stay put while the label widens
// to fit its full bold text.
void tst_MainWindow::termLabelFitsItsText()
{
    QFETCH(QString, frequency);
    QFETCH(QString, payments);
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    for (int loan = 1; loan <= 2; ++loan) {
        const auto& c = loan == 1 ? f.w().panel1().controls() : f.w().panel2().controls();
        const int left = c.lblTerm->x();
        c.cbFrequency->setCurrentIndex(c.cbFrequency->findText(frequency));
        MainWindowFixture::type(c.edtTerm, payments, c.edtInterest);
        QTEST(c.lblTerm->text(), "term");
        // Grown to the right, away from its left-aligned edge, and nothing cut.
        QCOMPARE(c.lblTerm->x(), left);
        QVERIFY2(c.lblTerm->width() >=
                     c.lblTerm->fontMetrics().horizontalAdvance(c.lblTerm->text()),
                 qPrintable(QString::number(c.lblTerm->width())));
        QVERIFY(c.lblTerm->font().bold());
    }
    QVERIFY(f.dialogs.messages().isEmpty());
    Q_UNUSED(u);
}

// Each list is opened by clicking 6 pixels in from the right edge, on the arrow. All nine rows
// must be 15 pixels high and fit the viewport without scrolling.
void tst_MainWindow::frequencyRowsAre15PixelsHigh()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    for (QComboBox* box : {f.ui().cbFrequency, f.ui().cbFrequency2}) {
        // Opened by a click on its arrow.
        const QPoint arrow(box->width() - 6, box->height() / 2);
        QTest::mousePress(box, Qt::LeftButton, {}, arrow);
        QTest::mouseRelease(box, Qt::LeftButton, {}, arrow);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(box->count(), 9);
        for (int row = 0; row < box->count(); ++row) {
            const QRect r = list->visualRect(box->model()->index(row, 0));
            QCOMPARE(r.height(), 15);
            QVERIFY2(list->viewport()->rect().contains(r), "all nine rows show at once");
        }
        // Closed and confirmed hidden before the next box, so only one popup is open at a time.
        box->hidePopup();
        QTRY_VERIFY(!list->isVisible());
    }
}

// Line edits whose parent is a QComboBox are skipped, since they are the boxes' own editors. Every
// other line edit on Page1 needs a non-empty accessible name.
void tst_MainWindow::controlsCarryAccessibleNames()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    for (QLineEdit* edit : f.ui().Page1->findChildren<QLineEdit*>()) {
        if (edit->parentWidget()->inherits("QComboBox"))
            continue;
        QVERIFY2(!edit->accessibleName().isEmpty(), qPrintable(edit->objectName()));
    }
    QCOMPARE(f.ui().edtInterest2->accessibleName(), QStringLiteral("Annual Interest Rate"));
}

int main(int argc, char* argv[])
{
    // runtime outlives qExec, so the directory exists for the whole run. The variable is set
    // before the Application is constructed.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    // The title is set before any test builds a window.
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_MainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindow.moc"
