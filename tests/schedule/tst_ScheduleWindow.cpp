#include "MainWindowFixture.h"
#include "platform/Application.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "platform/NumberFormat.h"
#include "platform/ProfileFile.h"
#include "schedule/ScheduleCsv.h"
#include "schedule/ScheduleModule.h"
#include "schedule/ScheduleTable.h"
#include "schedule/ScheduleWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace {

ScheduleWindow* openSchedule(MainWindowFixture& f)
{
    QTest::mouseClick(f.ui().btnSchedule, Qt::LeftButton);
    auto* s = qobject_cast<ScheduleWindow*>(f.w().scheduleWindow());
    return s && QTest::qWaitForWindowActive(s) ? s : nullptr;
}

// The user goes back to the main window to type into its panels.
bool backToMain(MainWindowFixture& f)
{
    f.w().activateWindow();
    return QTest::qWaitForWindowActive(&f.w());
}

// Clicks into a panel's field, types over its text and leaves it with Tab.
void typeInto(QLineEdit* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// A CSV file split into rows and fields (none of ours needs quotes).
QList<QStringList> readCsv(const QString& fileName, QChar separator)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> rows;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines)
        rows << line.split(separator);
    return rows;
}

long double cents(long double v)
{
    return std::nearbyint(v * 100);
}

} // namespace

class tst_ScheduleWindow : public QObject
{
    Q_OBJECT

private slots:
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
};

void tst_ScheduleWindow::openedOnlyWhenAskedAndOnlyOnce()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    QVERIFY(!f.w().scheduleWindow());
    QVERIFY(f.w().findChildren<ScheduleWindow*>().isEmpty());

    // The entry and the button where they belong.
    QStringList file;
    for (QAction* a : u.File1->actions())
        file << a->objectName();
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
    QVERIFY(s->maximumSize().width() > s->width()); // resizable

    // Asking again, from anywhere, brings up the same window.
    u.mnuFileSchedule->trigger();
    QCOMPARE(f.w().scheduleWindow(), s);
    f.w().popupMenu()->findChild<QAction*>(QStringLiteral("mnuPopSchedule"))->trigger();
    QCOMPARE(f.w().scheduleWindow(), s);
    QTest::mouseClick(u.btnSchedule, Qt::LeftButton);
    QCOMPARE(f.w().findChildren<ScheduleWindow*>().size(), 1);
    QVERIFY(f.dialogs.messages().isEmpty());
}

void tst_ScheduleWindow::closesWithTheMainWindowAndKeepsItsPlace()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    QPointer<ScheduleWindow> s = openSchedule(f);
    QVERIFY(s);
    s->resize(960, 640);
    QVERIFY(f.close());
    QTRY_VERIFY(!s);

    const ProfileFile ini(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(ini.readString(QStringLiteral("ScheduleWindow"), QStringLiteral("Width"), {}),
             QStringLiteral("960"));
    QCOMPARE(ini.readString(QStringLiteral("ScheduleWindow"), QStringLiteral("Height"), {}),
             QStringLiteral("640"));
    // The panels' keys as the main window writes them, and nothing of ours among them.
    QCOMPARE(ini.readString(QStringLiteral("LastValues"), QStringLiteral("Loan"), {}),
             QStringLiteral("100000"));
    QCOMPARE(ini.readString(QStringLiteral("LastValues"), QStringLiteral("Width"), {}), QString());

    // The next start opens it at the same size.
    f.destroy();
    QVERIFY(f.start());
    s = openSchedule(f);
    QVERIFY(s);
    QCOMPARE(s->size(), QSize(960, 640));
}

void tst_ScheduleWindow::followsBothPanels()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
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
        QCOMPARE(s->summaryRow(0).at(loan - 1), payment->text());
        QCOMPARE(s->summaryRow(2).at(loan - 1), term->text());
        QCOMPARE(s->summaryRow(3).at(loan - 1), interest->text());
        QCOMPARE(s->summaryRow(4).at(loan - 1), total->text());
        // The schedule's last line before the year's ends the loan.
        ScheduleTable* table = s->table(loan);
        const QStringList last = table->lineTexts(table->lines().count() - 2);
        QCOMPARE(last.at(0), QLocale().toString(s->schedule(loan).paymentCount()));
        QCOMPARE(last.at(5), QStringLiteral("$0.00"));
    }
    // The difference is loan 2 less loan 1, of the figures shown.
    const long double p1 = NumberFormat::roundCurrency(u.edtPayment->value());
    const long double p2 = NumberFormat::roundCurrency(u.edtPayment2->value());
    QCOMPARE(s->summaryRow(0).at(2), NumberFormat::formatCurrency(p2 - p1));
    QCOMPARE(s->summaryRow(1).at(2), QStringLiteral("-240"));

    // Reset puts both back, and the window follows.
    QTest::mouseClick(u.btnReset, Qt::LeftButton);
    QCOMPARE(s->schedule(1).inputs().amount, 100000.0);
    QCOMPARE(s->schedule(2).paymentCount(), 360);
    QVERIFY(f.dialogs.messages().isEmpty());
}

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
    QCOMPARE(s->table(1)->lines().count(), 360 + 30);
    QCOMPARE(s->summaryRow(0).at(1), QStringLiteral("\u2014"));
    QCOMPARE(s->summaryRow(0).at(2), QStringLiteral("\u2014"));
    // The window says it in its note alone: no message box, no error handler.
    QVERIFY(f.dialogs.messages().isEmpty());

    typeInto(u.edtTerm2, QStringLiteral("60"));
    QVERIFY(!note2->isVisible());
    QCOMPARE(s->table(2)->lines().count(), 60 + 5);
}

void tst_ScheduleWindow::keyboardReachesTheLastOfTwoThousandMillionPayments()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 2147483647, 8.75, 1));
    ScheduleTable* table = s->table(1);
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_End);
    const qint64 count = table->lines().count();
    QCOMPARE(count, qint64(2147483647) + 2147483647 / 365 + 1);
    QCOMPARE(table->currentLine(), count - 1);
    QVERIFY(table->firstVisibleLine() + table->visibleLineCount() >= count);
    QTest::keyClick(table, Qt::Key_Up);
    const QStringList last = table->lineTexts(table->currentLine());
    QCOMPARE(last.at(0), QStringLiteral("2,147,483,647"));
    QCOMPARE(last.at(5), QStringLiteral("$0.00"));
    QVERIFY(table->accessibleDescription().contains(QLatin1String("No.: 2,147,483,647")));
    QTest::keyClick(table, Qt::Key_Home);
    QCOMPARE(table->currentLine(), 0);
    QCOMPARE(table->firstVisibleLine(), 0);
    QTest::keyClick(table, Qt::Key_PageDown);
    QCOMPARE(table->currentLine(), table->visibleLineCount());
    // Every control can be named by a screen reader.
    for (QWidget* w : s->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && !w->inherits("QScrollBar") &&
            w->parentWidget() && !w->parentWidget()->inherits("QAbstractScrollArea") &&
            !w->inherits("QSplitterHandle"))
            QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
    }
}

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
    s->setLoan(2, ScheduleInputs::fromPanel(1234567.89, 40, 7.125, 7));
    for (const LoanSchedule::Mode mode :
         {LoanSchedule::Mode::Exact, LoanSchedule::Mode::AsBilled}) {
        s->setMode(mode);
        const QString name = f.dir() + QStringLiteral("/both.csv");
        QVERIFY(s->exportTo(name, {1, 2}));
        const QList<QStringList> rows = readCsv(name, separator.at(0));
        QCOMPARE(rows.size(), 1 + 360 + 40);
        QCOMPARE(rows.first(), ScheduleCsv::headers());
        qint64 index = 0;
        for (int loan = 1; loan <= 2; ++loan) {
            const LoanSchedule& schedule = s->schedule(loan);
            for (qint64 k = 1; k <= schedule.paymentCount(); ++k) {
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
        QCOMPARE(rows.last().at(6), QStringLiteral("0") + decimal + QStringLiteral("00"));
    }
}

void tst_ScheduleWindow::exportGoesThroughTheSaveDialog()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    const QString name = f.dir() + QStringLiteral("/loan2.csv");
    f.dialogs.answerSave({true, name, 1});
    s->exportCsv({2});
    QCOMPARE(f.dialogs.saves().size(), 1);
    QCOMPARE(f.dialogs.saves().first().filters.first().pattern, QStringLiteral("*.csv"));
    QVERIFY(f.dialogs.saves().first().overwritePrompt);
    const QList<QStringList> rows = readCsv(name, QLatin1Char(','));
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
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = s->exportTo(name, {1});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QCOMPARE(f.dialogs.messages().size(), 1);
    const MessageRequest& m = f.dialogs.messages().first();
    QCOMPARE(m.icon, MessageIcon::Error);
    QVERIFY(m.text.contains(name));
    QVERIFY(m.text.size() > name.size() + 40); // the reason follows the name
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old contents\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"schedule.csv"});

    // A folder that is not there: said, and nothing made.
    f.dialogs.clear();
    QVERIFY(!s->exportTo(dir.filePath(QStringLiteral("missing/schedule.csv")), {1}));
    QCOMPARE(f.dialogs.messages().size(), 1);
}

void tst_ScheduleWindow::cancelledExportKeepsTheOldFile()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    ScheduleWindow* s = openSchedule(f);
    QVERIFY(s);
    s->setLoan(1, ScheduleInputs::fromPanel(100000, 1000000, 8.75, 1));
    const QString name = f.dir() + QStringLiteral("/big.csv");
    {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The progress window comes up and its Cancel is pressed while the rows are written.
    bool sawProgress = false;
    QTimer press;
    press.setInterval(5);
    connect(&press, &QTimer::timeout, this, [&] {
        auto* progress = s->findChild<QProgressDialog*>();
        if (!progress || !progress->isVisible() || progress->value() < 1)
            return;
        sawProgress = true;
        auto* cancel = progress->findChild<QPushButton*>();
        QTest::mouseClick(cancel, Qt::LeftButton);
        press.stop();
    });
    press.start();
    QVERIFY(!s->exportTo(name, {1}));
    QVERIFY(sawProgress);
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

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

int main(int argc, char* argv[])
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    // The window built in; tst_ScheduleModule loads it as the program does.
    ScheduleModule::setBuiltIn(&kestravaNewScheduleWindow);
    tst_ScheduleWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ScheduleWindow.moc"
