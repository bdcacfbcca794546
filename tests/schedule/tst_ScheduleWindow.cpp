/*
 * Tests the schedule window as a user meets it through the main window: opened from the main
 * window's button, following both loan panels, exporting CSV, printing to PDF, keeping extra
 * payments in the settings file, and solving a figure that can be copied into a panel. Each test
 * builds a MainWindowFixture, starts it and opens the window with openSchedule; the fixture's
 * dialogs record every message and Save request, so most tests end by checking that no message was
 * shown. The helpers in the anonymous namespace type and click as a user would, read exported CSV
 * back and pay a loan off in a reference loop. main builds the window into this executable, so no
 * module is loaded here.
 */
#include "MainWindowFixture.h"
#include "calc/PaymentFormula.h"
#include "platform/Application.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "platform/NumberFormat.h"
#include "platform/ProfileFile.h"
#include "schedule/ExtraPaymentsEditor.h"
#include "schedule/ScheduleCsv.h"
#include "schedule/ScheduleModule.h"
#include "schedule/ScheduleTable.h"
#include "schedule/ScheduleWindow.h"
#include "schedule/SolverPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace {

// Opens the window through the main window's button, as a user does, and returns it only once it
// is the active window.
ScheduleWindow* openSchedule(MainWindowFixture& f)
{
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    auto* s = qobject_cast<ScheduleWindow*>(f.w().scheduleWindow());
    // Returns nullptr when no window was made, when it is not a ScheduleWindow, or when it never
    // becomes active; callers check with QVERIFY. The && stops qWaitForWindowActive from being
    // called on a null pointer.
    return s && QTest::qWaitForWindowActive(s) ? s : nullptr;
}

// The user goes back to the main window to type into its panels.
bool backToMain(MainWindowFixture& f)
{
    // Typing with QTest goes to the focused widget of the active window, so the main window is
    // brought up first; the result is false if it does not become active within
    // qWaitForWindowActive's wait.
    f.w().activateWindow();
    return QTest::qWaitForWindowActive(&f.w());
}

// Clicks into a panel's field, types over its text and leaves it with Tab.
void typeInto(QLineEdit* field, const QString& text)
{
    // The click gives the field focus; selectAll and Backspace then clear whatever the field held,
    // so the typed text replaces it instead of being appended.
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Tab moves focus out of the field. The tests read the panel's results straight after this
    // call, so leaving the field is the step that makes them change.
    QTest::keyClick(field, Qt::Key_Tab);
}

// A CSV file split into rows and fields (none of ours needs quotes).
QList<QStringList> readCsv(const QString& fileName, QChar separator)
{
    // A file that cannot be opened yields an empty list, and the row-count checks then fail.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> rows;
    // Rows are split on CRLF only, so a file written with bare LF would come back as one row.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The final CRLF leaves an empty last piece, which is dropped: "a,b\r\nc,d\r\n" gives ["a,b",
    // "c,d", ""] and then two rows. An empty file splits to [""], so it too gives no rows.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines)
        rows << line.split(separator);
    return rows;
}

long double cents(long double v)
{
    // Scales to cents and rounds to a whole number in the current rounding mode, so values compare
    // to the cent rather than by exact floating-point equality: 1234.567 becomes 123456.7 and then
    // 123457.
    return std::nearbyint(v * 100);
}

// Comes to the schedule window and clicks a loan's "What If" tab.
void openWhatIf(ScheduleWindow* s, int loan)
{
    s->activateWindow();
    // QTRY_COMPARE keeps processing events until the schedule window is active or the wait runs
    // out. A failed check returns from this helper only; the calling test is already marked
    // failed.
    QTRY_COMPARE(QApplication::activeWindow(), s);
    // Each loan has its own tab widget, named with the loan's number ("tabLoan1", "tabLoan2").
    auto* tabs = s->findChild<QTabWidget*>(QStringLiteral("tabLoan%1").arg(loan));
    QTabBar* bar = tabs->tabBar();
    // Tab 1 is the second tab, the "What If" page; the click lands on the centre of its rectangle
    // in the tab bar.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
}

// Clicks into a field of the schedule window, types over its text and leaves it with Tab.
void typeOver(ScheduleWindow* s, const QString& name, const QString& text)
{
    // Looks the field up by object name, so the same helper serves every line edit of the window;
    // a missing name fails with the name in the message.
    auto* field = s->findChild<QLineEdit*>(name);
    QVERIFY2(field, qPrintable(name));
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

void click(ScheduleWindow* s, const QString& name)
{
    // The button must both exist and be enabled, because a click on a disabled button does nothing
    // and the test would go on without the action having happened.
    auto* button = s->findChild<QPushButton*>(name);
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so comparing it with the expected bytes fails
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The panels' keys as a user's file holds them, with a comment and odd spacing.
const QByteArray panelKeys =
    "[LastValues]\r\nLoan = 100000\r\n; kept by hand\r\nInterest=8.75\r\nterm=360\r\n"
    "Payment=786.7\r\nFrequency=Monthly 12\r\n[GeneralValues]\r\nRun=1\r\n";

// The reference loop's result: the number of the payment that ends the loan, the interest charged
// up to and including it, and what was owed at that payment.
struct Payoff
{
    qint64 number = 0;
    long double interest = 0;
    long double last = 0;
};

// The loan paid off one period at a time in extended precision.
Payoff payOff(const ScheduleInputs& in, const ExtraPayments& extras)
{
    // The annual percentage divided by 100 and by 12 gives the monthly fraction: 8.75 gives
    // 0.0072916…, so the first month's interest on 100000 is 729.17.
    const long double r = static_cast<long double>(in.annualRate) / 1200; // monthly
    long double balance = in.amount;
    Payoff p;
    for (qint64 k = 1; k <= in.payments; ++k) {
        // The recurring extra counts from payment recurringFrom on; before that it is zero.
        long double extra = k >= extras.recurringFrom ? extras.recurring : 0;
        // Every one-time extra whose number matches is added, so two entries with the same number
        // both count.
        for (const OneTimeExtra& e : extras.oneTime)
            extra += e.number == k ? e.amount : 0;
        // What is owed at payment k: the balance plus that period's interest.
        const long double owed = balance * (1 + r);
        p.interest += balance * r;
        // The loop stops at the last scheduled payment, or earlier when the payment and its extras
        // cover what is owed. last keeps the whole amount owed then, which can be less than
        // payment plus extras.
        if (k == in.payments || owed <= in.payment + extra) {
            p.number = k;
            p.last = owed;
            break;
        }
        // Otherwise the regular payment and the extras both come off what is owed.
        balance = owed - in.payment - extra;
    }
    // With zero or fewer payments the loop never runs and the result is all zeros.
    return p;
}

// What a panel shows and keeps.
struct PanelState
{
    // The panel's amount as its edit holds it, which the copy tests compare unrounded.
    long double amount;
    QString term;
    QString rate;
    long double payment;
    // The panel's shown texts in this order; the tests compare them as strings, grouping and
    // currency sign included.
    QStringList texts; // payment, interest paid, total paid, term label
    // What the main window keeps as the loan's last values; after a copy it shows whether the
    // copied figure was taken in.
    TfrmMain::LastValues last;

    // Loan 1 reads panel1 and any other number reads panel2.
    static PanelState of(MainWindowFixture& f, int loan)
    {
        const LoanPanel::Controls& c =
            loan == 1 ? f.w().panel1().controls() : f.w().panel2().controls();
        return {c.edtLoan->value(),
                c.edtTerm->text(),
                c.edtInterest->text(),
                c.edtPayment->value(),
                {c.edtPayment->text(), c.edtInterestPaid->text(), c.edtTotalPaid->text(),
                 c.lblTerm->text()},
                f.w().lastValues(loan)};
    }

    // Compares the panel's fields and these five members of last: loan, interest, term, payment
    // and freqCode.
    bool operator==(const PanelState& o) const
    {
        return amount == o.amount && term == o.term && rate == o.rate && payment == o.payment &&
               texts == o.texts && last.loan == o.last.loan && last.interest == o.last.interest &&
               last.term == o.last.term && last.payment == o.last.payment &&
               last.freqCode == o.last.freqCode;
    }
};

// QTest calls this to print a PanelState when a QCOMPARE fails; QTest::toString returns a new[]
// buffer that QTest frees. 17 significant digits tell apart amounts that differ only in their last
// bits.
char* toString(const PanelState& p)
{
    return QTest::toString(QStringLiteral("%1 | %2 | %3 | %4 | %5 | last %6 %7 %8 %9")
                               .arg(static_cast<double>(p.amount), 0, 'g', 17)
                               .arg(p.term, p.rate)
                               .arg(static_cast<double>(p.payment), 0, 'g', 17)
                               .arg(p.texts.join(QLatin1Char('/')))
                               .arg(p.last.loan, 0, 'g', 17)
                               .arg(p.last.interest, 0, 'g', 17)
                               .arg(p.last.term)
                               .arg(p.last.payment, 0, 'g', 17));
}

} // namespace

// Each slot builds its own fixture, so the window, the panels and the settings file start fresh
// for each test.
class tst_ScheduleWindow : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and before each data row, so a row that switches to
    // de_DE does not carry its locale into the next test.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void openedOnlyWhenAskedAndOnlyOnce();
    void closesWithTheMainWindowAndKeepsItsPlace();
    void followsBothPanels();
    void failingLoanShowsANoteBesideTheOther();
    void keyboardReachesTheLastOfTwoThousandMillionPayments();
    void csvReadsBack_data();
    void csvReadsBack();
    void exportGoesThroughTheSaveDialog();
    void failedExportKeepsTheOldFile();
    void cancelledExportKeepsTheOldFile();
    void printsToPdf();
    void extrasTypedInShowWhatTheySaveAndComeBack_data();
    void extrasTypedInShowWhatTheySaveAndComeBack();
    void malformedStoredExtrasOpenTheWindow();
    void extrasThatCannotBeKeptSaySo();
    void solvedFigures_data();
    void solvedFigures();
    void copyActsAsTypingIntoThePanel_data();
    void copyActsAsTypingIntoThePanel();
    void copyErrorGoesWhereATypedOneGoes();
};

// The window does not exist until it is asked for, appears as a separate resizable, non-modal
// window owned by the main window, and every way of asking for it (button, File menu, popup menu)
// brings up that same window.
void tst_ScheduleWindow::openedOnlyWhenAskedAndOnlyOnce()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    // Checking both scheduleWindow() and the child list shows the window is made only on request,
    // not at start and then hidden.
    QVERIFY(!f.w().scheduleWindow());
    QVERIFY(f.w().findChildren<ScheduleWindow*>().isEmpty());

    // The entry and the button where they belong.
    QStringList file;
    for (QAction* a : u.File1->actions())
        file << a->objectName();
    // The exact list fixes the order of the File menu: the schedule entry sits after the print
    // entries and before the separator in front of Exit.
    QCOMPARE(file, QStringList({"mnuFileReset", "N4", "mnuFilePrintSetup", "mnuFilePrint",
                                "mnuFileSchedule", "N3", "mnuFileExit"}));
    QCOMPARE(u.mnuFileSchedule->text(), QStringLiteral("Payment &Schedule..."));
    QVERIFY(!u.mnuFileSchedule->shortcut().isEmpty());
    QCOMPARE(u.btnSchedule->geometry(), QRect(107, 3, 26, 26));
    QCOMPARE(u.btnSchedule->size(), u.btnAbout->size());
    QCOMPARE(u.btnSchedule->property("hint").toString(),
             QStringLiteral("Schedule| Show the payment schedule of both loans ..."));

    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    QVERIFY(s->isVisible());
    QVERIFY(s->isWindow());
    QVERIFY(!s->isModal());
    QCOMPARE(s->parentWidget(), &f.w());
    // A window of fixed size has its maximum width equal to its width, so a larger maximum shows
    // it can be resized.
    QVERIFY(s->maximumSize().width() > s->width()); // resizable

    // Asking again, from anywhere, brings up the same window.
    u.mnuFileSchedule->trigger();
    QCOMPARE(f.w().scheduleWindow(), s);
    // The popup menu's entry is found by object name and triggered directly, without opening the
    // menu.
    f.w().popupMenu()->findChild<QAction*>(QStringLiteral("mnuPopSchedule"))->trigger();
    QCOMPARE(f.w().scheduleWindow(), s);
    QTest::mouseClick(u.btnSchedule, Qt::LeftButton);
    // Counting the children after the third request shows that no request made a second window.
    QCOMPARE(f.w().findChildren<ScheduleWindow*>().size(), 1);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// The window goes when the main window closes, writes its size into its own section of the
// settings file, leaves the panels' section as the main window writes it, and comes back at that
// size on the next start.
void tst_ScheduleWindow::closesWithTheMainWindowAndKeepsItsPlace()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    // The QPointer turns null once the window is deleted, which QTRY_VERIFY waits for while it
    // processes events.
    QPointer<ScheduleWindow> s = openSchedule(f);
    QVERIFY(s);
    s->resize(960, 640);
    QVERIFY(f.close());
    QTRY_VERIFY(!s);

    // The settings file sits in the fixture's folder, the one the next start reads from again.
    const ProfileFile ini(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(ini.readString(QStringLiteral("ScheduleWindow"), QStringLiteral("Width"), {}),
             QStringLiteral("960"));
    QCOMPARE(ini.readString(QStringLiteral("ScheduleWindow"), QStringLiteral("Height"), {}),
             QStringLiteral("640"));
    // The panels' keys as the main window writes them, and nothing of ours among them.
    QCOMPARE(ini.readString(QStringLiteral("LastValues"), QStringLiteral("Loan"), {}),
             QStringLiteral("100000"));
    // An empty Width under LastValues shows the window wrote none of its keys into the panels'
    // section.
    QCOMPARE(ini.readString(QStringLiteral("LastValues"), QStringLiteral("Width"), {}), QString());

    // The next start opens it at the same size.
    f.destroy();
    QVERIFY(f.start());
    s = openSchedule(f);
    QVERIFY(s);
    QCOMPARE(s->size(), QSize(960, 640));
}

// Typing into either panel of the main window changes the window's schedule and summary at once,
// without reopening it; Reset changes them back.
void tst_ScheduleWindow::followsBothPanels()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    // 360 is the panel's number of payments at start.
    QCOMPARE(s->schedule(1).paymentCount(), 360);
    QVERIFY(backToMain(f));

    typeInto(u.edtLoan, QStringLiteral("250000"));
    QCOMPARE(s->schedule(1).inputs().amount, 250000.0);
    typeInto(u.edtTerm2, QStringLiteral("120"));
    typeInto(u.edtInterest2, QStringLiteral("5.5"));
    QCOMPARE(s->schedule(2).paymentCount(), 120);
    QCOMPARE(s->schedule(2).inputs().annualRate, 5.5);

    for (int loan = 1; loan <= 2; ++loan) {
        NumEdit* payment = loan == 1 ? u.edtPayment : u.edtPayment2;
        NumEdit* interest = loan == 1 ? u.edtInterestPaid : u.edtInterestPaid2;
        NumEdit* total = loan == 1 ? u.edtTotalPaid : u.edtTotalPaid2;
        QLabel* term = loan == 1 ? u.lblTerm : u.lblTerm2;
        // The panel's own payment, and its figures as the panel shows them.
        QCOMPARE(s->schedule(loan).inputs().payment, payment->value());
        // The summary row holds one text per column: loan 1, loan 2, then the difference; loan - 1
        // picks the loan's column.
        QCOMPARE(s->summaryRow(ScheduleWindow::PaymentRow).at(loan - 1), payment->text());
        QCOMPARE(s->summaryRow(ScheduleWindow::TermRow).at(loan - 1), term->text());
        QCOMPARE(s->summaryRow(ScheduleWindow::InterestRow).at(loan - 1), interest->text());
        QCOMPARE(s->summaryRow(ScheduleWindow::PaidRow).at(loan - 1), total->text());
        // The schedule's last line before the year's ends the loan.
        ScheduleTable* table = s->table(loan);
        // The table ends with a year line, so the line before it is the last payment. With 360
        // monthly payments there are 360 + 30 lines: one year line for every 12 payments.
        const QStringList last = table->lineTexts(table->lines().count() - 2);
        QCOMPARE(last.at(0), QLocale().toString(s->schedule(loan).paymentCount()));
        QCOMPARE(last.at(5), QStringLiteral("$0.00"));
    }
    // The difference is loan 2 less loan 1, of the figures shown.
    const long double p1 = NumberFormat::roundCurrency(u.edtPayment->value());
    const long double p2 = NumberFormat::roundCurrency(u.edtPayment2->value());
    QCOMPARE(s->summaryRow(ScheduleWindow::PaymentRow).at(2),
             NumberFormat::formatCurrency(p2 - p1));
    // Loan 2 has 120 payments against loan 1's 360: 120 - 360 = -240.
    QCOMPARE(s->summaryRow(ScheduleWindow::CountRow).at(2), QStringLiteral("-240"));

    // Reset puts both back, and the window follows.
    QTest::mouseClick(u.btnReset, Qt::LeftButton);
    QCOMPARE(s->schedule(1).inputs().amount, 100000.0);
    QCOMPARE(s->schedule(2).paymentCount(), 360);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// A loan whose figures cannot be calculated shows a note in its own column and no schedule, while
// the other loan keeps its full schedule.
void tst_ScheduleWindow::failingLoanShowsANoteBesideTheOther()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    QVERIFY(backToMain(f));
    typeInto(u.edtTerm2, QStringLiteral("0"));
    auto* note2 = s->findChild<QLabel*>(QStringLiteral("lblNote2"));
    auto* note1 = s->findChild<QLabel*>(QStringLiteral("lblNote1"));
    QVERIFY(note2->isVisible());
    QVERIFY(
        note2->text().startsWith(QLatin1String("The figures of this loan cannot be calculated")));
    QVERIFY(!note1->isVisible());
    QCOMPARE(s->table(2)->lines().count(), 0);
    // Loan 1 keeps its 360 payments plus 30 year lines.
    QCOMPARE(s->table(1)->lines().count(), 360 + 30);
    // Column 1 is loan 2 and column 2 the difference; the difference has no value once either loan
    // has none, so both show a dash.
    QCOMPARE(s->summaryRow(ScheduleWindow::PaymentRow).at(1), QStringLiteral("\u2014"));
    QCOMPARE(s->summaryRow(ScheduleWindow::PaymentRow).at(2), QStringLiteral("\u2014"));
    // The window says it in its note alone: no message box, no error handler.
    QVERIFY(f.dialogs.messages().isEmpty());

    typeInto(u.edtTerm2, QStringLiteral("60"));
    QVERIFY(!note2->isVisible());
    // 60 payments give 60 lines plus 5 year lines.
    QCOMPARE(s->table(2)->lines().count(), 60 + 5);
}

// The table handles a number of payments as high as a signed 32-bit int goes, from the keyboard,
// and every control of the window has an accessible name.
void tst_ScheduleWindow::keyboardReachesTheLastOfTwoThousandMillionPayments()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    // With these inputs a year line follows every 365 payments.
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 2147483647, 8.75, 1));
    ScheduleTable* table = s->table(1);
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_End);
    const qint64 count = table->lines().count();
    // 2147483647 / 365 = 5883516 whole years (365 × 5883516 = 2147483340), plus one line for the
    // 307 payments left: 2147483647 + 5883516 + 1 = 2153367164 lines, more than an int holds,
    // hence qint64.
    QCOMPARE(count, qint64(2147483647) + 2147483647 / 365 + 1);
    // End puts the current line on the final line, the closing year line, and the next check shows
    // that line has been scrolled into view.
    QCOMPARE(table->currentLine(), count - 1);
    QVERIFY(table->firstVisibleLine() + table->visibleLineCount() >= count);
    // One line up from the closing year line is the last payment.
    QTest::keyClick(table, Qt::Key_Up);
    const QStringList last = table->lineTexts(table->currentLine());
    QCOMPARE(last.at(0), QStringLiteral("2,147,483,647"));
    QCOMPARE(last.at(5), QStringLiteral("$0.00"));
    // The table's accessible description names the current line's payment number, so a screen
    // reader can say where the cursor is.
    QVERIFY(table->accessibleDescription().contains(QLatin1String("No.: 2,147,483,647")));
    QTest::keyClick(table, Qt::Key_Home);
    QCOMPARE(table->currentLine(), 0);
    QCOMPARE(table->firstVisibleLine(), 0);
    QTest::keyClick(table, Qt::Key_PageDown);
    // PageDown moves the current line down by the number of visible lines, from 0 to
    // visibleLineCount().
    QCOMPARE(table->currentLine(), table->visibleLineCount());
    // Every control can be named by a screen reader.
    for (QWidget* w : s->findChildren<QWidget*>()) {
        // Scroll bars, the inner widgets of scroll areas and splitter handles are left out; every
        // other visible widget that takes focus needs an accessible name.
        if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && !w->inherits("QScrollBar") &&
            w->parentWidget() && !w->parentWidget()->inherits("QAbstractScrollArea") &&
            !w->inherits("QSplitterHandle"))
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
    }
}

// The field separator follows the decimal mark: where the decimal mark is a comma, fields are
// split by a semicolon.
void tst_ScheduleWindow::csvReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("decimal");
    QTest::newRow("en_US") << "en_US"
                           << ","
                           << ".";
    QTest::newRow("de_DE") << "de_DE"
                           << ";"
                           << ",";
}

// Both loans exported to one file read back, in both modes, to the cent of the schedule's own
// rows, with numbers written in the locale's decimal form and with no grouping.
void tst_ScheduleWindow::csvReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, decimal);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    // Loan 2 gets 40 payments, so the file has the header, 360 rows for loan 1 and 40 for loan 2,
    // and no year lines.
    s->setLoan(2, ScheduleInputs::fromPanel(1234567.89, 40, 7.125, 7));
    for (const LoanSchedule::Mode mode :
         {LoanSchedule::Mode::Exact, LoanSchedule::Mode::AsBilled}) {
        s->setMode(mode);
        // The same file is written again in the second mode, so each pass reads only that mode's
        // rows.
        const QString name = f.dir() + QStringLiteral("/both.csv");
        QVERIFY(s->exportTo(name, {1, 2}));
        const QList<QStringList> rows = readCsv(name, separator.at(0));
        QCOMPARE(rows.size(), 1 + 360 + 40);
        QCOMPARE(rows.first(), ScheduleCsv::headers());
        qint64 index = 0;
        for (int loan = 1; loan <= 2; ++loan) {
            const LoanSchedule& schedule = s->schedule(loan);
            for (qint64 k = 1; k <= schedule.paymentCount(); ++k) {
                // index runs through the rows of both loans in order, loan 1's after the header
                // and loan 2's after loan 1's.
                const QStringList& fields = rows.at(++index);
                QCOMPARE(fields.size(), 8);
                QCOMPARE(fields.at(0).toInt(), loan);
                QCOMPARE(fields.at(1).toLongLong(), k);
                const ScheduleRow r = schedule.row(k, mode);
                QCOMPARE(fields.at(2).toLongLong(), r.year);
                const long double values[] = {r.payment, r.interest, r.principal, r.balance,
                                              r.cumulativeInterest};
                for (int c = 0; c < 5; ++c) {
                    const QString field = fields.at(3 + c);
                    // No grouping, two decimals after the locale's separator.
                    QVERIFY2(field.indexOf(decimal) == field.size() - 3, qPrintable(field));
                    const auto read = NumberFormat::tryParseFloat(field, decimal.at(0));
                    QVERIFY2(read, qPrintable(field));
                    QCOMPARE(cents(*read), cents(values[c]));
                }
            }
        }
        // Field 6 of the final row is the balance after loan 2's last payment: "0.00" or "0,00".
        QCOMPARE(rows.last().at(6), QStringLiteral("0") + decimal + QStringLiteral("00"));
    }
}

// The CSV export asks for a file name through the program's dialogs, with a *.csv filter and an
// overwrite prompt, and writes only when the dialog is accepted.
void tst_ScheduleWindow::exportGoesThroughTheSaveDialog()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    const QString name = f.dir() + QStringLiteral("/loan2.csv");
    // Sets the answer the fixture gives to the next Save request: accepted, with this file name.
    f.dialogs.answerSave({true, name, 1});
    s->exportCsv({2});
    QCOMPARE(f.dialogs.saves().size(), 1);
    QCOMPARE(f.dialogs.saves().first().filters.first().pattern, QStringLiteral("*.csv"));
    QVERIFY(f.dialogs.saves().first().overwritePrompt);
    const QList<QStringList> rows = readCsv(name, QLatin1Char(','));
    // One header row and loan 2's 360 payments.
    QCOMPARE(rows.size(), 361);
    QCOMPARE(rows.at(1).at(0), QStringLiteral("2"));

    // A cancelled dialog writes nothing.
    f.dialogs.answerSave({false, f.dir() + QStringLiteral("/none.csv"), 1});
    s->exportCsv({1});
    QVERIFY(!QFile::exists(f.dir() + QStringLiteral("/none.csv")));
    QVERIFY(f.dialogs.messages().isEmpty());
}

// The disk refuses the file half-way (a file size limit, which binds root as well): the message
// says why, the old file is as it was and no side file is left.
void tst_ScheduleWindow::failedExportKeepsTheOldFile()
{
    // 20000 payments produce a file larger than the 64 KiB limit set below, so the write fails
    // partway through.
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 20000, 8.75, 1));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("schedule.csv"));
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\r\n");
    }
    // Past the size limit the kernel sends SIGXFSZ, which would end the process; ignored, the
    // write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = s->exportTo(name, {1});
    // The limit and the handler are restored straight after the export, before any check that
    // could return early and leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(f.dialogs.messages().size(), 1);
    const MessageRequest& m = f.dialogs.messages().first();
    QCOMPARE(m.icon, MessageIcon::Error);
    QVERIFY(m.text.contains(name));
    // Forty characters past the name leave room only for a message that also gives the reason.
    QVERIFY(m.text.size() > name.size() + 40); // the reason follows the name
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents\r\n"));
    // Only the original file is left in the folder, so nothing the export wrote along the way
    // remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"schedule.csv"});

    // A folder that is not there: said, and nothing made.
    f.dialogs.clear();
    QVERIFY(!s->exportTo(dir.filePath(QStringLiteral("missing/schedule.csv")), {1}));
    QCOMPARE(f.dialogs.messages().size(), 1);
}

// Cancelling the export's progress window while the rows are written returns false, leaves the old
// file as it was and shows no message.
void tst_ScheduleWindow::cancelledExportKeepsTheOldFile()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    // A million payments keep the export running long enough for the timer to find the progress
    // window.
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 1000000, 8.75, 1));
    const QString name = f.dir() + QStringLiteral("/big.csv");
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The progress window comes up and its Cancel is pressed while the rows are written.
    bool sawProgress = false;
    // exportTo runs synchronously, so this timer can only fire while events are processed during
    // the export; every 5 ms it looks for the progress window.
    QTimer press;
    press.setInterval(5);
    connect(&press, &QTimer::timeout, this, [&] {
        auto* progress = s->findChild<QProgressDialog*>();
        // Waits until the window is shown and has counted at least one step, so the cancel comes
        // while rows are being written, not before.
        if (!progress || !progress->isVisible() || progress->value() < 1)
            return;
        sawProgress = true;
        auto* cancel = progress->findChild<QPushButton*>();
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Stopped after the one click so the cancel is pressed once.
        press.stop();
    });
    press.start();
    QVERIFY(!s->exportTo(name, {1}));
    // Shows that the false result came from the cancel, not from a write that failed for another
    // reason.
    QVERIFY(sawProgress);
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Printing to a PDF file makes a valid PDF with enough pages for the summary and both loans'
// schedules.
void tst_ScheduleWindow::printsToPdf()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString name = f.dir() + QStringLiteral("/schedule.pdf");
    printer.setOutputFileName(name);
    QVERIFY(s->printTo(printer));
    QFile pdf(name);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    QVERIFY(data.startsWith("%PDF-"));
    // The summary with the chart, and 390 lines of each loan over several pages.
    QVERIFY2(data.count("/Type /Page\n") + data.count("/Type /Page ") >= 5,
             qPrintable(QString::number(data.count("/Type /Page"))));
}

void tst_ScheduleWindow::extrasTypedInShowWhatTheySaveAndComeBack_data()
{
    QTest::addColumn<QString>("locale");
    // The lump sum as the locale writes it, with its own grouping and decimal marks.
    QTest::addColumn<QString>("lumpSum");
    QTest::newRow("en_US") << "en_US"
                           << "2,500.50";
    QTest::newRow("de_DE") << "de_DE"
                           << "2.500,50";
}

// Extra payments typed into loan 1's "What If" page: the schedule, the summary, the export and
// the status line show the loan with them against the loop, the settings file keeps them beside
// the panels' untouched keys, and they come back with the window and at the next start.
void tst_ScheduleWindow::extrasTypedInShowWhatTheySaveAndComeBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, lumpSum);
    QLocale::setDefault(QLocale(locale));
    const QLocale l;
    MainWindowFixture f;
    const QString ini = f.dir() + QStringLiteral("/kestrava.ini");
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(panelKeys);
    }
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    openWhatIf(s, 1);
    typeOver(s, QStringLiteral("edtExtra1"), QStringLiteral("150"));
    typeOver(s, QStringLiteral("edtExtraFrom1"), QStringLiteral("13"));
    typeOver(s, QStringLiteral("edtOnceNumber1"), QStringLiteral("60"));
    typeOver(s, QStringLiteral("edtOnceAmount1"), lumpSum);
    // The lump sum at 60 is added before the one at 24; the expected list below has 24 first, so
    // the extras come back ordered by payment number.
    click(s, QStringLiteral("btnAddOnce1"));
    typeOver(s, QStringLiteral("edtOnceNumber1"), QStringLiteral("24"));
    typeOver(s, QStringLiteral("edtOnceAmount1"), QStringLiteral("5000"));
    click(s, QStringLiteral("btnAddOnce1"));
    ExtraPayments expected;
    expected.recurring = 150;
    expected.recurringFrom = 13;
    // "2,500.50" or "2.500,50" are both read as 2500.5.
    expected.oneTime = {{24, 5000}, {60, 2500.5L}};
    QCOMPARE(s->extras(1), expected);
    // Every control of the page can be named by a screen reader.
    for (QWidget* w :
         s->findChild<QWidget*>(QStringLiteral("pgWhatIf1"))->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && !w->inherits("QScrollBar") &&
            !w->parentWidget()->inherits("QAbstractScrollArea"))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    const ScheduleInputs in = s->schedule(1).inputs();
    // The reference loop with and without the extras; the plain run must end at payment 360,
    // showing the loop agrees with the panel's own schedule before it is used to check the extras.
    const Payoff loop = payOff(in, expected);
    const Payoff plain = payOff(in, {});
    QCOMPARE(plain.number, 360);
    QCOMPARE(s->schedule(1).paymentCount(), loop.number);
    QCOMPARE(s->summaryRow(ScheduleWindow::CountRow).at(0), l.toString(loop.number));
    QCOMPARE(s->summaryRow(ScheduleWindow::InterestRow).at(0),
             NumberFormat::formatCurrency(loop.interest));
    QCOMPARE(s->summaryRow(ScheduleWindow::InterestSavedRow).at(0),
             NumberFormat::formatCurrency(plain.interest - loop.interest));
    QCOMPARE(s->summaryRow(ScheduleWindow::PaymentsSavedRow).at(0),
             l.toString(plain.number - loop.number));
    // Payments 13 up to the one before the last carry 150 each (loop.number - 13 of them), the
    // lump sums add 5000 + 2500.5 = 7500.5, and the last payment adds whatever it exceeds the
    // regular payment by, never less than zero.
    QCOMPARE(s->summaryRow(ScheduleWindow::ExtraRow).at(0),
             NumberFormat::formatCurrency(150.0L * (loop.number - 13) + 7500.5L +
                                          std::max(0.0L, loop.last - in.payment)));
    // Time saved in years with two decimals: 120 payments saved give "10.00".
    QVERIFY(
        s->summaryRow(ScheduleWindow::TimeSavedRow)
            .at(0)
            .startsWith(NumberFormat::formatFixed((plain.number - loop.number) / 12.0L, 12, 2)));
    // Loan 2 is as its panel has it.
    QCOMPARE(s->summaryRow(ScheduleWindow::CountRow).at(1), l.toString(360));
    QCOMPARE(s->summaryRow(ScheduleWindow::InterestSavedRow).at(1),
             NumberFormat::formatCurrency(0));
    // The schedule's last payment clears the balance, no more.
    ScheduleTable* table = s->table(1);
    const QStringList last = table->lineTexts(table->lines().count() - 2);
    QCOMPARE(last.at(0), l.toString(loop.number));
    // Column 2 of the last payment line is the amount owed then, which the reference loop calls
    // last.
    QCOMPARE(last.at(2), NumberFormat::formatCurrency(loop.last));
    QCOMPARE(last.at(5), NumberFormat::formatCurrency(0));
    QVERIFY2(s->extrasEditor(1)->status().startsWith(
                 QStringLiteral("Paid off with payment %1 of 360: ").arg(l.toString(loop.number))),
             qPrintable(s->extrasEditor(1)->status()));
    // The export has the loan with its extras.
    const QString csv = f.dir() + QStringLiteral("/loan1.csv");
    QVERIFY(s->exportTo(csv, {1}));
    // The separator is chosen as the export chooses it: a semicolon where the decimal mark is a
    // comma.
    const QList<QStringList> rows =
        readCsv(csv, l.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(','));
    QCOMPARE(rows.size(), 1 + loop.number);
    // Payment 24 with both extras: 786.70 + 150 + 5,000.
    QCOMPARE(rows.at(24).at(3), QStringLiteral("5936") + l.decimalPoint() + QStringLiteral("70"));

    // Kept in the window's section in one form for every locale; the panels' lines untouched.
    QByteArray bytes = fileBytes(ini);
    // The file still begins with the user's bytes, comment and spacing included, so the window's
    // section is written after them.
    QVERIFY(bytes.startsWith(panelKeys));
    QVERIFY(bytes.contains("\r\n[ScheduleWindow]\r\n"));
    // Amounts are stored with a point and no grouping in every locale; the de_DE row would
    // otherwise show "150,00" or the like here.
    QVERIFY(bytes.contains("\r\nLoan1Extra=150\r\nLoan1ExtraFrom=13\r\n"));
    // The second one-time entry in payment order, payment 60, stored as its number and amount
    // separated by a space.
    QVERIFY(bytes.contains("\r\nLoan1OneTime2=60 2500.5\r\n"));

    // The first lump sum picked with the mouse and removed.
    auto* once = s->findChild<QTableWidget*>(QStringLiteral("tblOnce1"));
    // Clicks the first row of the lump-sum table, the one for payment 24, which Remove then takes
    // out.
    QTest::mouseClick(once->viewport(), Qt::LeftButton, {},
                      once->visualItemRect(once->item(0, 0)).center());
    click(s, QStringLiteral("btnRemoveOnce1"));
    expected.oneTime.removeFirst();
    QCOMPARE(s->extras(1), expected);
    QCOMPARE(s->schedule(1).paymentCount(), payOff(in, expected).number);

    // Back with the window, and at the next start.
    QPointer<ScheduleWindow> closing = s;
    s->close();
    // Waits until the closed window has been deleted, so the next open builds a new window that
    // reads the extras back from the settings.
    QTRY_VERIFY(!closing);
    s = openSchedule(f);
    QVERIFY(s);
    QCOMPARE(s->extras(1), expected);
    QCOMPARE(s->extrasEditor(1)->extras(), expected);
    QVERIFY(s->extras(2).isEmpty());
    QCOMPARE(s->schedule(1).paymentCount(), payOff(in, expected).number);
    // destroy ends the main window; the file must still begin with the user's lines afterwards.
    f.destroy();
    QVERIFY(fileBytes(ini).startsWith(panelKeys));
    QVERIFY(f.start());
    s = openSchedule(f);
    QVERIFY(s);
    QCOMPARE(s->extras(1), expected);
    // The recurring extra comes back in the field in the locale's grouped form with two decimals.
    QCOMPARE(s->findChild<QLineEdit*>(QStringLiteral("edtExtra1"))->text(),
             NumberFormat::formatGrouped(150, 2));
    QCOMPARE(s->findChild<QTableWidget*>(QStringLiteral("tblOnce1"))->rowCount(), 1);
    QVERIFY(s->schedule(1).hasExtras());
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Stored extras that do not read are left out; the rest of them, the window's place and the
// file itself stay as they were.
void tst_ScheduleWindow::malformedStoredExtrasOpenTheWindow()
{
    MainWindowFixture f;
    const QString ini = f.dir() + QStringLiteral("/kestrava.ini");
    const QByteArray bytes = panelKeys +
                             "[ScheduleWindow]\r\nLeft=10\r\nTop=10\r\nWidth=900\r\nHeight=600\r\n"
                             "Loan1Extra=abc\r\nLoan1OneTimeCount=3\r\nLoan1OneTime1=oops\r\n"
                             "Loan1OneTime2=12 1000\r\nLoan1OneTime3=\r\nLoan2Extra=50\r\n"
                             "Loan2ExtraFrom=x\r\nLoan2OneTimeCount=99999999999\r\n";
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    QCOMPARE(s->size(), QSize(900, 600));
    ExtraPayments one;
    one.oneTime = {{12, 1000}};
    QCOMPARE(s->extras(1), one);
    // Loan 2's extra of 50 is dropped as a whole because its start does not read.
    QVERIFY(s->extras(2).isEmpty());
    QVERIFY(s->schedule(1).hasExtras());
    QCOMPARE(s->schedule(2).paymentCount(), 360);
    // The file is unchanged byte for byte after the window has read it.
    QCOMPARE(fileBytes(ini), bytes);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// A settings file that cannot be written (a folder in its place): the extras still show, the
// line under them says they will not come back, nothing else is reported; typing that does
// not read is said there too, and stays said until it is put right.
void tst_ScheduleWindow::extrasThatCannotBeKeptSaySo()
{
    MainWindowFixture f;
    QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("kestrava.ini")));
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    openWhatIf(s, 1);
    typeOver(s, QStringLiteral("edtExtra1"), QStringLiteral("200"));
    QCOMPARE(s->extras(1).recurring, 200.0L);
    QVERIFY(s->schedule(1).hasExtras());
    const QString status = s->extrasEditor(1)->status();
    QVERIFY2(status.contains(QLatin1String(" The extra payments could not be kept for the next "
                                           "start: ")),
             qPrintable(status));
    // The warning is added after the payoff text, not in place of it.
    QVERIFY(status.startsWith(QLatin1String("Paid off with payment ")));

    typeOver(s, QStringLiteral("edtExtraFrom1"), QStringLiteral("0"));
    const QString problem =
        QStringLiteral("The extra with every payment starts at a payment number from 1 on.");
    // Input that does not read replaces the whole status line with the problem.
    QCOMPARE(s->extrasEditor(1)->status(), problem);
    // The plan in force is the last one that read: the start stays at 1, the start it had while
    // only the amount was typed.
    QCOMPARE(s->extras(1).recurringFrom, 1); // the last good plan stays in force
    QVERIFY(backToMain(f));
    // A recalculation of the main window's panel does not clear the problem from the status line.
    typeInto(f.ui().edtLoan, QStringLiteral("90000"));
    QCOMPARE(s->extrasEditor(1)->status(), problem);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Each row names the figure to solve, the givens that differ from the panel's figures, and, for
// figures that cannot be found, how the solver's line must start.
void tst_ScheduleWindow::solvedFigures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("unknown");
    QTest::addColumn<QStringList>("givens"); // amount, payments, rate, payment; empty: the panel's
    QTest::addColumn<QString>("line");       // the line's start when nothing can be copied

    // The enum values double as indexes into the four givens and the four field names.
    const int amount = int(SolverPanel::Unknown::Amount);
    const int payments = int(SolverPanel::Unknown::Payments);
    const int rate = int(SolverPanel::Unknown::Rate);
    const int payment = int(SolverPanel::Unknown::Payment);
    QTest::newRow("payment from the panel's figures") << "en_US" << payment << QStringList() << "";
    QTest::newRow("amount for 1,000 a month")
        << "en_US" << amount << QStringList({"", "", "", "1,000.00"}) << "";
    QTest::newRow("number of payments for 1,000 a month")
        << "en_US" << payments << QStringList({"", "", "", "1000"}) << "";
    QTest::newRow("rate for 900 a month")
        << "en_US" << rate << QStringList({"", "", "", "900"}) << "";
    QTest::newRow("de_DE: amount for 1.000,50 a month")
        << "de_DE" << amount << QStringList({"", "", "", "1.000,50"}) << "";
    QTest::newRow("de_DE: payment at 6,5 percent")
        << "de_DE" << payment << QStringList({"", "", "6,5", ""}) << "";
    // The payment 700 is below one period's interest at the panel's rate: 100000 × 8.75 / 1200 =
    // 729.17.
    QTest::newRow("no number of payments: the payment does not cover the interest")
        << "en_US" << payments << QStringList({"", "", "", "700"})
        << "The payment never repays the loan: it does not exceed one period's interest, $729.17.";
    QTest::newRow("no amount: a payment without payments")
        << "en_US" << amount << QStringList({"", "0", "", "100"})
        << "With no payments the payment is always 0.";
    QTest::newRow("any amount: no payments and no payment")
        << "en_US" << amount << QStringList({"", "0", "", "0"})
        << "With no payments the payment is 0 for any amount.";
    QTest::newRow("only a negative rate") << "en_US" << rate << QStringList({"", "", "", "200"})
                                          << "No positive rate gives this payment";
    QTest::newRow("a rate that does not read")
        << "en_US" << payment << QStringList({"", "", "abc", ""})
        << "The annual rate is not a number.";
    // 3000000000 is more than a signed 32-bit int can hold.
    QTest::newRow("more payments than 32 bits hold")
        << "en_US" << amount << QStringList({"", "3000000000", "", ""})
        << "The number of payments must be a whole number from 0 to 2,147,483,647.";
}

// The solved figure against the payment formula it comes from; a figure that cannot be found
// says why in its line, offers nothing to copy and reaches no error handler.
void tst_ScheduleWindow::solvedFigures()
{
    QFETCH(QString, locale);
    QFETCH(int, unknown);
    QFETCH(QStringList, givens);
    QFETCH(QString, line);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    openWhatIf(s, 1);
    SolverPanel* solver = s->solverPanel(1);
    solver->setUnknown(SolverPanel::Unknown(unknown));
    const QStringList names = {"edtSolveAmount1", "edtSolvePayments1", "edtSolveRate1",
                               "edtSolvePayment1"};
    for (int i = 0; i < givens.size(); ++i) {
        if (!givens[i].isEmpty())
            typeOver(s, names[i], givens[i]);
    }
    auto* copy = s->findChild<QPushButton*>(QStringLiteral("btnCopy1"));
    // names[unknown] is the field where the solved figure is shown, read before the checks below.
    const QString shown = s->findChild<QLineEdit*>(names[unknown])->text();
    QVERIFY(f.dialogs.messages().isEmpty());
    if (!line.isEmpty()) {
        QVERIFY2(solver->message().startsWith(line), qPrintable(solver->message()));
        QVERIFY(!solver->message().contains(QLatin1Char('\n')));
        QVERIFY(!copy->isEnabled());
        // An empty valueForPanel shows there is nothing for the copy button to put into the panel.
        QVERIFY(!solver->valueForPanel());
        return;
    }
    QVERIFY2(copy->isEnabled(), qPrintable(solver->message()));
    // The panel's figures unless given otherwise.
    const long double panelPayment = f.w().panel1().controls().edtPayment->value();
    // The amount is zero when it is the figure solved for, and 100000, the panel's amount,
    // otherwise.
    const long double A = unknown == 0 ? 0 : 100000;
    // 6.5 is given only in the de_DE payment row; every other row keeps the panel's 8.75.
    const double R = locale == QLatin1String("de_DE") && unknown == 3 ? 6.5 : 8.75;
    // Without a given payment the solver uses the panel's payment rounded to the cent.
    const long double P = givens.value(3).isEmpty() ? NumberFormat::roundCurrency(panelPayment)
                                                    : *NumEdit::readText(givens[3]);
    const long double value = solver->solution().value;
    switch (SolverPanel::Unknown(unknown)) {
    case SolverPanel::Unknown::Amount:
        // The amount repays the payment to the cent at the panel's rate over its payments.
        QVERIFY(LoanSolver::sameToTheCent(PaymentFormula::CalcPayment(360, 6, value, R), P));
        QCOMPARE(shown, NumberFormat::formatGrouped(NumberFormat::roundCurrency(value), 2));
        QCOMPARE(*solver->valueForPanel(), NumberFormat::roundCurrency(value));
        break;
    case SolverPanel::Unknown::Payments: {
        QCOMPARE(shown, NumberFormat::formatFixed(value, 15, 2));
        // A fractional count means the last payment is smaller than the others.
        QVERIFY(value != std::floor(value));
        // That many payments of P and a smaller last one, by the loop.
        const long double r = R / 1200.0L;
        // The number of payments rounded up; after whole - 1 full payments the amount still owed
        // must be positive and below P, or the count would be off by one.
        const auto whole = static_cast<qint64>(std::ceil(value));
        long double balance = A;
        for (qint64 k = 1; k < whole; ++k)
            balance = balance * (1 + r) - P;
        const long double last = balance * (1 + r);
        QVERIFY(last > 0 && last < P);
        QCOMPARE(solver->message(),
                 QStringLiteral("%1 payments: the panel takes %2, the last of them %3.")
                     .arg(shown, QLocale().toString(whole), NumberFormat::formatCurrency(last)));
        QCOMPARE(*solver->valueForPanel(), static_cast<long double>(whole));
        break;
    }
    case SolverPanel::Unknown::Rate: {
        QVERIFY(LoanSolver::sameToTheCent(PaymentFormula::CalcPayment(360, 6, A, value), P));
        QCOMPARE(shown, NumberFormat::formatFixed(value, 15, 7));
        // The rate field takes three decimals: 7.4321 becomes 7.432.
        const double field = std::round(value * 1000.0) / 1000.0;
        QCOMPARE(static_cast<double>(*solver->valueForPanel()), field);
        QVERIFY(solver->message().contains(QStringLiteral("the rate field takes %1")
                                               .arg(NumberFormat::formatFixed(field, 15, 3))));
        break;
    }
    case SolverPanel::Unknown::Payment: {
        // The expected payment from the amount and rate; it is shown rounded to the cent, and the
        // rounded value goes to the panel.
        const long double payment = PaymentFormula::CalcPayment(360, 6, A, R);
        QCOMPARE(shown, NumberFormat::formatGrouped(NumberFormat::roundCurrency(payment), 2));
        QCOMPARE(*solver->valueForPanel(), NumberFormat::roundCurrency(payment));
        break;
    }
    }
}

void tst_ScheduleWindow::copyActsAsTypingIntoThePanel_data()
{
    // The figure to solve, the given typed to make it solvable, and that given's text.
    QTest::addColumn<int>("unknown");
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("text");
    QTest::newRow("amount for 1,000 a month") << int(SolverPanel::Unknown::Amount) << 3 << "1000";
    QTest::newRow("number of payments for 1,000 a month")
        << int(SolverPanel::Unknown::Payments) << 3 << "1000";
    QTest::newRow("rate for 900 a month") << int(SolverPanel::Unknown::Rate) << 3 << "900";
    QTest::newRow("payment on 150,000") << int(SolverPanel::Unknown::Payment) << 0 << "150000";
}

// A click on the copy button leaves loan 1's panel, its figures and its saved values exactly as
// typing the solved figure into the field and leaving it does; loan 2 is untouched.
void tst_ScheduleWindow::copyActsAsTypingIntoThePanel()
{
    QFETCH(int, unknown);
    QFETCH(int, given);
    QFETCH(QString, text);
    const QStringList names = {"edtSolveAmount1", "edtSolvePayments1", "edtSolveRate1",
                               "edtSolvePayment1"};
    QString typed;
    PanelState copied{};
    {
        MainWindowFixture f;
        QVERIFY(f.start());
        const PanelState before = PanelState::of(f, 1);
        const PanelState other = PanelState::of(f, 2);
        ScheduleWindow* s = openSchedule(f);
        QVERIFY(s);
        openWhatIf(s, 1);
        s->solverPanel(1)->setUnknown(SolverPanel::Unknown(unknown));
        typeOver(s, names[given], text);
        const std::optional<long double> value = s->solverPanel(1)->valueForPanel();
        QVERIFY2(value, qPrintable(s->solverPanel(1)->message()));
        // Builds the text a user would type for the figure: a whole number of payments, a rate
        // with three decimals, money with two.
        switch (SolverPanel::Unknown(unknown)) {
        case SolverPanel::Unknown::Payments:
            typed = QString::number(static_cast<qint64>(*value));
            break;
        case SolverPanel::Unknown::Rate:
            typed = NumberFormat::formatFixed(*value, 15, 3);
            break;
        default:
            typed = NumberFormat::formatFixed(*value, 15, 2);
        }
        auto* copy = s->findChild<QPushButton*>(QStringLiteral("btnCopy1"));
        // The press alone must change nothing; the copy takes effect on the release, as a button's
        // click does.
        QTest::mousePress(copy, Qt::LeftButton);
        QCOMPARE(PanelState::of(f, 1), before); // nothing on the press alone
        QTest::mouseRelease(copy, Qt::LeftButton);
        copied = PanelState::of(f, 1);
        QVERIFY(!(copied == before));
        QCOMPARE(PanelState::of(f, 2), other);
        // The window follows the panel it changed.
        QCOMPARE(s->schedule(1).inputs().payment, copied.payment);
        QVERIFY(f.dialogs.messages().isEmpty());
    }
    MainWindowFixture f;
    QVERIFY(f.start());
    const LoanPanel::Controls& c = f.w().panel1().controls();
    // The panel's fields in the same order as the unknowns, so the solved figure goes into its own
    // field.
    QLineEdit* const fields[] = {c.edtLoan, c.edtTerm, c.edtInterest, c.edtPayment};
    typeInto(fields[unknown], typed);
    QCOMPARE(PanelState::of(f, 1), copied);
    QVERIFY(f.dialogs.messages().isEmpty());
}

// A copy into a panel whose recalculation fails is reported as leaving the field is: by the
// application's handler, with the same message, leaving the panel in the same state.
void tst_ScheduleWindow::copyErrorGoesWhereATypedOneGoes()
{
    const auto texts = [](const QList<MessageRequest>& messages) {
        QStringList list;
        for (const MessageRequest& m : messages)
            list << m.caption + QLatin1Char('|') + m.text;
        return list;
    };
    QStringList copiedMessages;
    PanelState copied{};
    QString typed;
    {
        MainWindowFixture f;
        QVERIFY(f.start());
        // More payments than the recalculation can count: it fails from here on.
        typeInto(f.ui().edtTerm, QStringLiteral("3000000000"));
        // Typing an impossible term is reported once straight away, which both fixtures share.
        QCOMPARE(f.dialogs.messages().size(), 1);
        ScheduleWindow* s = openSchedule(f);
        QVERIFY(s);
        openWhatIf(s, 1);
        s->solverPanel(1)->setUnknown(SolverPanel::Unknown::Amount);
        typeOver(s, QStringLiteral("edtSolvePayments1"), QStringLiteral("360"));
        typeOver(s, QStringLiteral("edtSolvePayment1"), QStringLiteral("1000"));
        const std::optional<long double> value = s->solverPanel(1)->valueForPanel();
        QVERIFY2(value, qPrintable(s->solverPanel(1)->message()));
        typed = NumberFormat::formatFixed(*value, 15, 2);
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("btnCopy1")), Qt::LeftButton);
        QCOMPARE(f.dialogs.messages().size(), 2);
        // mid(1) skips that first message and keeps the one the copy caused.
        copiedMessages = texts(f.dialogs.messages()).mid(1);
        copied = PanelState::of(f, 1);
        // The copied amount reaches the last values even though the recalculation fails.
        QCOMPARE(copied.last.loan, static_cast<double>(*value));
    }
    MainWindowFixture f;
    QVERIFY(f.start());
    typeInto(f.ui().edtTerm, QStringLiteral("3000000000"));
    typeInto(f.ui().edtLoan, typed);
    // The report of leaving the amount field (clicking into it left the rate field, which
    // reports too).
    QCOMPARE(texts(f.dialogs.messages()).mid(f.dialogs.messages().size() - 1), copiedMessages);
    // The panel ends in the same state either way, shown texts and last values included.
    QCOMPARE(PanelState::of(f, 1), copied);
}

int main(int argc, char* argv[])
{
    // XDG_RUNTIME_DIR points at a temporary folder for the run, which is removed when main
    // returns.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The Application is made before the test object, since the tests build widgets.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    // The window built in; tst_ScheduleModule loads it as the program does.
    ScheduleModule::setBuiltIn(&kestravaNewScheduleWindow);
    tst_ScheduleWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScheduleWindow.moc"
