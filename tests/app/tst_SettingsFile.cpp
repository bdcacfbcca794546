/*
 * Tests how the main window loads and saves its settings file using MainWindowFixture. Each test
 * writes a file into the fixture's folder (or leaves it absent), starts the window, checks the
 * field texts and help calls, closes it, and reads the file back with ProfileFile. fixtures is
 * driven by a table of malformed, odd-case, locale-dependent and Run-value inputs. The other tests
 * cover the exact layout of a fresh file, a close-and-restart round trip, rates written under
 * another locale, a blocked save, a start stopped by a failing calculation, and closing while an
 * edit is still pending.
 */
#include "MainWindowFixture.h"
#include "platform/Application.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "platform/ProfileFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens write-only, which replaces whatever the fixture folder held under that name.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The name is in mixed case, while tests below open it as "kestrava.ini" through ProfileFile, so
// reading and writing must find it regardless of letter case.
QString iniPath(const MainWindowFixture& f)
{
    return QDir(f.dir()).filePath(QStringLiteral("Kestrava.Ini"));
}

} // namespace

class tst_SettingsFile : public QObject
{
    Q_OBJECT

private slots:
    // Resets the locale before each row, because several rows switch to de_DE and the next test
    // must not inherit that.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fixtures_data();
    void fixtures();
    void freshFileHoldsKeysInOrder();
    void roundTrip_data();
    void roundTrip();
    void storedRateSurvivesOtherLocale_data();
    void storedRateSurvivesOtherLocale();
    void unwritableFileKeepsWindowAndRetries();
    void stoppedStartKeepsRunFlag();
    void closeWithFocusedFieldSavesLastRecalculation();
};

void tst_SettingsFile::fixtures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("file");   // "<none>" for no file
    QTest::addColumn<double>("loan");       // edtLoan after start
    QTest::addColumn<QString>("rate");      // edtInterest after start
    QTest::addColumn<QString>("frequency"); // cbFrequency after start
    QTest::addColumn<QString>("term");      // lblTerm after start
    QTest::addColumn<bool>("helpOffered");  // topic 10000 at start
    QTest::addColumn<QByteArray>("kept");   // must still be in the file after the close
    QTest::addColumn<QString>("savedLoan"); // "Loan" after the close

    // Used only in the last row, behind the unrelated section.
    const QByteArray defaults = "[LastValues]\nLoan=100000\n";
    // No file and an empty file both give the defaults: a loan of 100000, a rate of 8.750, Monthly
    // 12, 30.00 years (360 months at 12 a year), and the start-up help.
    QTest::newRow("no file") << "en_US" << QByteArray("<none>") << 100000.0 << "8.750"
                             << "Monthly 12"
                             << "30.00 years." << true << QByteArray() << "100000";
    QTest::newRow("empty file") << "en_US" << QByteArray("") << 100000.0 << "8.750"
                                << "Monthly 12"
                                << "30.00 years." << true << QByteArray() << "100000";
    // Builds 4096 bytes with a fixed, repeatable pattern that holds no readable keys, so every
    // value falls back to its default.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 256));
    QTest::newRow("binary garbage") << "en_US" << garbage << 100000.0 << "8.750"
                                    << "Monthly 12"
                                    << "30.00 years." << true << QByteArray() << "100000";
    // The keys after a one-megabyte line are still found, so the loan reads 5000.
    QTest::newRow("a 1 MB line before the keys")
        << "en_US" << (QByteArray(1 << 20, 'x') + "\n[LastValues]\nLoan=5000\n") << 5000.0
        << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << QByteArray() << "5000";
    // Only the first 2047 characters of the frequency are kept. This long frequency text, like the
    // two frequency rows below, shows a term of 15.00 years.
    QTest::newRow("a 5000-character frequency is cut to 2047")
        << "en_US" << (QByteArray("[LastValues]\nFrequency=") + QByteArray(5000, 'M') + "\n")
        << 100000.0 << "8.750" << QString(2047, QLatin1Char('M')) << "15.00 years." << true
        << QByteArray() << "100000";
    // The first Loan in the first section wins: 5000, not 6000 or 7000.
    QTest::newRow("duplicate keys and sections: the first counts")
        << "en_US" << QByteArray("[LastValues]\nLoan=5000\nLoan=6000\n[LastValues]\nLoan=7000\n")
        << 5000.0 << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << QByteArray() << "5000";
    // Section and key names match regardless of letter case. TERM=12 at Monthly 12 is 12 / 12 =
    // 1.00 year, and the rate 6 shows as 6.000.
    QTest::newRow("keys in another letter case")
        << "en_US" << QByteArray("[lastvalues]\nLOAN=5000\nINTEREST=6\nTERM=12\n") << 5000.0
        << "6.000"
        << "Monthly 12"
        << "1.00 year." << true << QByteArray() << "5000";
    QTest::newRow("CRLF line ends")
        << "en_US" << QByteArray("[LastValues]\r\nLoan=5000\r\nterm=12\r\n") << 5000.0 << "8.750"
        << "Monthly 12"
        << "1.00 year." << true << QByteArray() << "5000";
    // The byte-order mark before the first section does not hide it.
    QTest::newRow("UTF-8 BOM") << "en_US" << QByteArray("\xEF\xBB\xBF[LastValues]\nLoan=5000\n")
                               << 5000.0 << "8.750"
                               << "Monthly 12"
                               << "30.00 years." << true << QByteArray() << "5000";
    // The lower-case text is kept as read; only the term differs from the default.
    QTest::newRow("monthly 12 in lower case stays, code 0")
        << "en_US" << QByteArray("[LastValues]\nFrequency=monthly 12\n") << 100000.0 << "8.750"
        << "monthly 12"
        << "15.00 years." << true << QByteArray() << "100000";
    QTest::newRow("Constant") << "en_US" << QByteArray("[LastValues]\nFrequency=Constant\n")
                              << 100000.0 << "8.750"
                              << "Constant"
                              << "15.00 years." << true << QByteArray() << "100000";
    // Run=2, 0x1 and $1 all suppress the start-up help, while "yes" and an empty value offer it.
    // In every row fixtures() expects Run to read 1 after the close.
    QTest::newRow("Run 2") << "en_US" << QByteArray("[GeneralValues]\nRun=2\n") << 100000.0
                           << "8.750"
                           << "Monthly 12"
                           << "30.00 years." << false << QByteArray() << "100000";
    QTest::newRow("Run 0x1") << "en_US" << QByteArray("[GeneralValues]\nRun=0x1\n") << 100000.0
                             << "8.750"
                             << "Monthly 12"
                             << "30.00 years." << false << QByteArray() << "100000";
    QTest::newRow("Run $1") << "en_US" << QByteArray("[GeneralValues]\nRun=$1\n") << 100000.0
                            << "8.750"
                            << "Monthly 12"
                            << "30.00 years." << false << QByteArray() << "100000";
    QTest::newRow("Run yes") << "en_US" << QByteArray("[GeneralValues]\nRun=yes\n") << 100000.0
                             << "8.750"
                             << "Monthly 12"
                             << "30.00 years." << true << QByteArray() << "100000";
    QTest::newRow("Run empty") << "en_US" << QByteArray("[GeneralValues]\nRun=\n") << 100000.0
                               << "8.750"
                               << "Monthly 12"
                               << "30.00 years." << true << QByteArray() << "100000";
    // A comma rate under en_US and a dot rate under de_DE are both read as 8.75 and shown in the
    // current locale's format.
    QTest::newRow("8,75 under en_US")
        << "en_US" << QByteArray("[LastValues]\nInterest=8,75\n") << 100000.0 << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << QByteArray() << "100000";
    QTest::newRow("8,75 under de_DE")
        << "de_DE" << QByteArray("[LastValues]\nInterest=8,75\n") << 100000.0 << "8,750"
        << "Monthly 12"
        << "30,00 years." << true << QByteArray() << "100000";
    QTest::newRow("8.75 under de_DE")
        << "de_DE" << QByteArray("[LastValues]\nInterest=8.75\n") << 100000.0 << "8,750"
        << "Monthly 12"
        << "30,00 years." << true << QByteArray() << "100000";
    // Under en_US the comma is taken as the decimal point here, so 100,000 becomes 100 rather than
    // a hundred thousand.
    QTest::newRow("100,000 reads with the other separator: 100")
        << "en_US" << QByteArray("[LastValues]\nLoan=100,000\n") << 100.0 << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << QByteArray() << "100";
    // A value using both separators, a value too large for a double, NaN and an empty value each
    // fall back to 100000. In the empty-value row, term=12 on the next line still applies.
    QTest::newRow("both separators are no number: default")
        << "de_DE" << QByteArray("[LastValues]\nLoan=1.000,5\n") << 100000.0 << "8,750"
        << "Monthly 12"
        << "30,00 years." << true << QByteArray() << "100000";
    QTest::newRow("1E400 is beyond a double: default")
        << "en_US" << QByteArray("[LastValues]\nLoan=1E400\n") << 100000.0 << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << QByteArray() << "100000";
    QTest::newRow("NaN: default") << "en_US" << QByteArray("[LastValues]\nLoan=NaN\n") << 100000.0
                                  << "8.750"
                                  << "Monthly 12"
                                  << "30.00 years." << true << QByteArray() << "100000";
    QTest::newRow("an empty number: default")
        << "en_US" << QByteArray("[LastValues]\nLoan=\nterm=12\n") << 100000.0 << "8.750"
        << "Monthly 12"
        << "1.00 year." << true << QByteArray() << "100000";
    // A comment, an unrelated section and a trailing note must survive the save unchanged.
    const QByteArray other = "; comment that stays\n[Window]\nLeft=10 ; note\n\n";
    QTest::newRow("unrelated section and comments survive")
        << "en_US" << (other + defaults) << 100000.0 << "8.750"
        << "Monthly 12"
        << "30.00 years." << true << other << "100000";
}

void tst_SettingsFile::fixtures()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, file);
    QFETCH(bool, helpOffered);
    QFETCH(QByteArray, kept);
    QFETCH(QString, savedLoan);
    // The locale is set before the fixture exists, so the window is built and reads the file under
    // it.
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    if (file != "<none>")
        writeAll(iniPath(f), file);
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    QTEST(static_cast<double>(u.edtLoan->value()), "loan");
    QTEST(u.edtInterest->text(), "rate");
    QTEST(u.cbFrequency->currentText(), "frequency");
    QTEST(u.lblTerm->text(), "term");
    // The help call {1, 10000} is the start-up help offer recorded by the fixture's help stub.
    QCOMPARE(f.help.commands.contains({1, 10000}), helpOffered);
    QVERIFY2(f.dialogs.messages().isEmpty(), "a settings file is never reported");

    QVERIFY(f.close());
    const QByteArray after = readAll(iniPath(f));
    // An empty kept column means there is nothing extra to check in the written bytes.
    if (!kept.isEmpty())
        QVERIFY(after.contains(kept));
    // Reads the saved file back with the parser under test, using a lower-case name. Run is
    // expected to be 1 after every row's close.
    const ProfileFile saved(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(saved.readString(QStringLiteral("LastValues"), QStringLiteral("Loan")), savedLoan);
    QCOMPARE(saved.readString(QStringLiteral("GeneralValues"), QStringLiteral("Run")),
             QStringLiteral("1"));
}

void tst_SettingsFile::freshFileHoldsKeysInOrder()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    QVERIFY(f.close());
    const QStringList dir = QDir(f.dir()).entryList(QDir::Files);
    QCOMPARE(dir.size(), 1); // one file, whatever the letter case of its name
    const QByteArray text = readAll(QDir(f.dir()).filePath(dir.first()));
    // The exact bytes of a fresh save: LF line endings, this key order, lower-case term keys, and
    // Payment=786.7 as the monthly payment on 100000 at 8.75% over 360 months.
    QCOMPARE(text, QByteArray("[LastValues]\nLoan=100000\nInterest=8.75\nterm=360\n"
                              "Payment=786.7\nFrequency=Monthly 12\nLoan2=100000\n"
                              "Interest2=8.75\nterm2=360\nPayment2=786.7\n"
                              "Frequency2=Monthly 12\n[GeneralValues]\nRun=1\n"));
}

void tst_SettingsFile::roundTrip_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("rate");
    QTest::newRow("en_US") << "en_US"
                           << "6.500";
    QTest::newRow("de_DE") << "de_DE"
                           << "6,500";
}

void tst_SettingsFile::roundTrip()
{
    QFETCH(QString, locale);
    QFETCH(QString, rate);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    // Each type() call moves focus on to the named field; leaving edtLoan after setValue
    // recalculates loan 1 with the new rate.
    MainWindowFixture::type(u.edtLoan, QStringLiteral("250000"), u.edtTerm);
    MainWindowFixture::type(u.edtTerm, QStringLiteral("180"), u.edtInterest);
    u.edtInterest->setValue(6.5);
    MainWindowFixture::leave(u.edtLoan);
    // Loan 2's frequency is changed while the combo box has focus, and leaving edtLoan2
    // recalculates loan 2 with Weekly 52.
    u.cbFrequency2->setFocus(Qt::TabFocusReason);
    u.cbFrequency2->setCurrentIndex(u.cbFrequency2->findText(QStringLiteral("Weekly 52")));
    MainWindowFixture::leave(u.edtLoan2);
    // The payment is captured before the close so the restarted window can be compared against it.
    const QString payment = u.edtPayment->text();
    QVERIFY(f.close());
    // destroy() drops the first window; the second start reads only the file the first one saved.
    f.destroy();

    QVERIFY(f.start());
    QVERIFY(f.ui().edtLoan->text().contains(locale == "de_DE" ? "250.000,00" : "250,000.00"));
    QCOMPARE(f.ui().edtTerm->text(), QStringLiteral("180"));
    QCOMPARE(f.ui().edtInterest->text(), rate);
    QCOMPARE(f.ui().edtPayment->text(), payment);
    QCOMPARE(f.ui().cbFrequency2->currentText(), QStringLiteral("Weekly 52"));
    // The stored Weekly 52 text maps back to code 3 for loan 2.
    QCOMPARE(f.w().lastValues(2).freqCode, 3);
    QCOMPARE(f.help.commands.count({1, 10000}), 1); // only the first start offered it
}

void tst_SettingsFile::storedRateSurvivesOtherLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("stored"); // under Interest, written by a run in another locale
    QTest::addColumn<double>("interest");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");

    QTest::newRow("6.125 under de_DE") << "de_DE" << QByteArray("6.125") << 6.125 << "6,125"
                                       << "6,125";
    QTest::newRow("6,125 under en_US") << "en_US" << QByteArray("6,125") << 6.125 << "6.125"
                                       << "6.125";
    QTest::newRow("8.875 under de_DE") << "de_DE" << QByteArray("8.875") << 8.875 << "8,875"
                                       << "8,875";
    // 12.5E-1 is read as 1.25; the field shows three decimals (1,250), but the file stores 1,25
    // under de_DE.
    QTest::newRow("12.5E-1 under de_DE") << "de_DE" << QByteArray("12.5E-1") << 1.25 << "1,250"
                                         << "1,25";
}

void tst_SettingsFile::storedRateSurvivesOtherLocale()
{
    // A rate has three decimals, so three digits after the other separator are that rate.
    QFETCH(QString, locale);
    QFETCH(QByteArray, stored);
    QFETCH(double, interest);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    QLocale::setDefault(QLocale(locale));
    MainWindowFixture f;
    // Both loans get the same stored text, so both parsers are checked.
    writeAll(iniPath(f), "[LastValues]\nInterest=" + stored + "\nInterest2=" + stored + "\n");
    QVERIFY(f.start());
    QCOMPARE(f.w().lastValues(1).interest, interest);
    QCOMPARE(f.w().lastValues(2).interest, interest);
    QCOMPARE(f.ui().edtInterest->text(), shown);
    QCOMPARE(f.ui().edtInterest2->text(), shown);
    QVERIFY(f.close());
    const ProfileFile file(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(file.readString(QStringLiteral("LastValues"), QStringLiteral("Interest")), saved);
    QCOMPARE(file.readString(QStringLiteral("LastValues"), QStringLiteral("Interest2")), saved);
}

void tst_SettingsFile::unwritableFileKeepsWindowAndRetries()
{
    // A folder in the file's place stops even root from replacing it.
    MainWindowFixture f;
    QVERIFY(f.start());
    // A folder takes the lower-case name the program saves to, so the write fails whatever the
    // user's rights.
    QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("kestrava.ini")));
    // The failed save keeps the window open and shows one Information message; the loan keeps its
    // 100000.
    QVERIFY(!f.close());
    QVERIFY(f.w().isVisible());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages().first().caption, QStringLiteral("Information"));
    QVERIFY(f.dialogs.messages().first().text.startsWith("An unidentified error has occurred."));
    QCOMPARE(f.ui().edtLoan->value(), 100000.0L); // nothing was reset

    // With the folder removed, a second close succeeds. term2 at its default of 360 shows that the
    // whole file was written this time.
    QVERIFY(QDir(f.dir()).rmdir(QStringLiteral("kestrava.ini")));
    QVERIFY(f.close());
    const ProfileFile saved(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(saved.readString(QStringLiteral("LastValues"), QStringLiteral("term2")),
             QStringLiteral("360"));
}

void tst_SettingsFile::stoppedStartKeepsRunFlag()
{
    // Stored values that make the formula fail stop the start at the first recalculation.
    MainWindowFixture f;
    // An interest of -1300 makes loan 1 fail. Loan 2 and Run=0 are checked after the close to show
    // that the stopped start left them as read.
    writeAll(iniPath(f), "[LastValues]\nInterest=-1300\nLoan2=777\n[GeneralValues]\nRun=0\n");
    QVERIFY(f.start());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QVERIFY(f.dialogs.messages().first().text.startsWith("Valid results cannot be calculated"));
    // No start-up help is offered when the start stops early.
    QVERIFY(!f.help.commands.contains({1, 10000}));
    QCOMPARE(f.ui().edtInterest->text(), QStringLiteral("8.750"));   // loan 1 back at its defaults
    QCOMPARE(f.ui().lblTerm2->text(), QStringLiteral("360 months")); // loan 2 never computed
    QVERIFY(f.close());
    const ProfileFile saved(f.dir(), QStringLiteral("kestrava.ini"));
    QCOMPARE(saved.readString(QStringLiteral("GeneralValues"), QStringLiteral("Run")),
             QStringLiteral("0"));
    QCOMPARE(saved.readString(QStringLiteral("LastValues"), QStringLiteral("Loan2")),
             QStringLiteral("777"));
}

void tst_SettingsFile::closeWithFocusedFieldSavesLastRecalculation()
{
    MainWindowFixture f;
    QVERIFY(f.start());
    Ui::TfrmMain& u = f.ui();
    // Typing 5 over the selected loan text without leaving the field triggers no recalculation.
    u.edtLoan->setFocus(Qt::TabFocusReason);
    u.edtLoan->selectAll();
    QTest::keyClicks(u.edtLoan, QStringLiteral("5"));
    QVERIFY(f.close());
    const ProfileFile saved(f.dir(), QStringLiteral("kestrava.ini"));
    // The save writes the last recalculated loan of 100000, not the typed 5.
    QCOMPARE(saved.readString(QStringLiteral("LastValues"), QStringLiteral("Loan")),
             QStringLiteral("100000"));
}

int main(int argc, char* argv[])
{
    // Gives the process a fresh runtime folder, set before the Application is built. Being
    // declared first, it outlives app and is removed after main returns.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_SettingsFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SettingsFile.moc"
