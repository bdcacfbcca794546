/*
 * Checks ExtraPaymentsStore, which writes each loan's ExtraPayments into a section of a profile
 * file through ProfileFile and reads them back. The tests write files by hand with writeAll, let
 * the store add its keys Loan<n>Extra, Loan<n>ExtraFrom, Loan<n>OneTimeCount and
 * Loan<n>OneTime<i>, and check both the raw bytes and the values read. init sets a German default
 * locale, so a store that formatted or parsed numbers by locale would show a decimal comma.
 * Malformed stored values must be dropped one by one while the good ones are kept, without
 * reporting a problem.
 */
#include "platform/ProfileFile.h"
#include "schedule/ExtraPaymentsStore.h"

#include <QtTest>

namespace {

// Every test reads and writes this section; other section names hold none of its keys.
const QString section = QStringLiteral("ScheduleWindow");

// Empty when the file cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper only: a failed open marks the test failed, but the caller
// carries on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The panels' keys as a user's file may hold them: odd spacing, a comment, a decimal comma.
const QByteArray panelKeys = "[LastValues]\r\nLoan = 123456,5\r\n; typed by hand\r\n"
                             "Interest=7,125\r\nterm=240\r\nFrequency=Monthly 12\r\n"
                             "[GeneralValues]\r\nRun=1\r\n";

} // namespace

class tst_ExtraPaymentsStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void roundTripLeavesEveryOtherLineAlone();
    void fewerOneTimeExtrasEmptyTheRest();
    void malformedValuesAreLeftOut_data();
    void malformedValuesAreLeftOut();
};

void tst_ExtraPaymentsStore::roundTripLeavesEveryOtherLineAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kestrava.ini"));
    writeAll(path, panelKeys);
    ExtraPayments one;
    one.recurring = 150.25;
    one.recurringFrom = 13;
    // 0.1L + 0.2L has no short decimal form, so only a format exact to the double reads it back
    // equal.
    one.oneTime = {{24, 5000}, {60, 0.1L + 0.2L}, {7, 1e-3L}};
    ExtraPayments two;
    // The largest qint32 payment number and 1e15 test both ends of the number format, written as
    // 2147483647 and 1e+15.
    two.oneTime = {{2147483647, 1e15L}};
    {
        // The block closes ini after save, so the file is complete before it is read.
        ProfileFile ini(dir.path(), QStringLiteral("kestrava.ini"));
        ExtraPaymentsStore::write(ini, section, 1, one);
        ExtraPaymentsStore::write(ini, section, 2, two);
        ini.save();
    }
    const QByteArray bytes = readAll(path);
    // The panels' lines come first and stand byte for byte as they were.
    QVERIFY(bytes.startsWith(panelKeys));
    // Numbers in one form whatever the locale: a decimal point, no grouping.
    QVERIFY(bytes.contains("Loan1Extra=150.25\r\n"));
    QVERIFY(bytes.contains("Loan1OneTime1=24 5000\r\n"));
    QVERIFY(bytes.contains("Loan2OneTime1=2147483647 1e+15\r\n"));

    // Read back under German and C locales alike; the file name is given in other letter case and
    // still finds the file written above.
    for (const QLocale& locale : {QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        QLocale::setDefault(locale);
        const ProfileFile ini(dir.path(), QStringLiteral("Kestrava.Ini"));
        const ExtraPayments read1 = ExtraPaymentsStore::read(ini, section, 1);
        QCOMPARE(read1.recurring, 150.25L);
        QCOMPARE(read1.recurringFrom, 13);
        QCOMPARE(read1.oneTime.size(), 3);
        QCOMPARE(read1.oneTime[0], (OneTimeExtra{24, 5000}));
        // Amounts come back as the doubles they were written from.
        QCOMPARE(static_cast<double>(read1.oneTime[1].amount), static_cast<double>(0.1L + 0.2L));
        QCOMPARE(read1.oneTime[2].number, 7);
        QCOMPARE(ExtraPaymentsStore::read(ini, section, 2).oneTime,
                 QList<OneTimeExtra>({{2147483647, 1e15L}}));
        // A section with no keys for the loan reads as an empty plan.
        QVERIFY(ExtraPaymentsStore::read(ini, QStringLiteral("Other"), 1).isEmpty());
    }
}

void tst_ExtraPaymentsStore::fewerOneTimeExtrasEmptyTheRest()
{
    QTemporaryDir dir;
    ExtraPayments extras;
    extras.oneTime = {{1, 10}, {2, 20}, {3, 30}};
    {
        ProfileFile ini(dir.path(), QStringLiteral("kestrava.ini"));
        ExtraPaymentsStore::write(ini, section, 1, extras);
        ini.save();
    }
    // Rewrites the same loan with one entry where three were.
    extras.oneTime = {{2, 20}};
    {
        ProfileFile ini(dir.path(), QStringLiteral("kestrava.ini"));
        ExtraPaymentsStore::write(ini, section, 1, extras);
        ini.save();
    }
    const ProfileFile ini(dir.path(), QStringLiteral("kestrava.ini"));
    QCOMPARE(ini.readString(section, QStringLiteral("Loan1OneTimeCount")), QStringLiteral("1"));
    QCOMPARE(ini.readString(section, QStringLiteral("Loan1OneTime1")), QStringLiteral("2 20"));
    // Entries 2 and 3 from the first write now read as empty, so no stale entry survives the
    // shorter list.
    QCOMPARE(ini.readValue(section, QStringLiteral("Loan1OneTime2")), QString());
    QCOMPARE(ini.readValue(section, QStringLiteral("Loan1OneTime3")), QString());
    QCOMPARE(ExtraPaymentsStore::read(ini, section, 1), extras);
}

void tst_ExtraPaymentsStore::malformedValuesAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<double>("recurring");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("oneTime"); // "number amount;..." as read

    // Two valid one-time entries shared by the rows, showing that a bad recurring value costs none
    // of them.
    const QByteArray good = "Loan1OneTimeCount=2\nLoan1OneTime1=12 500\nLoan1OneTime2=24 750\n";
    QTest::newRow("all good") << QByteArray("Loan1Extra=100\nLoan1ExtraFrom=7\n" + good) << 100.0
                              << 7 << "12 500;24 750";
    // A decimal comma is refused even under the German default; a refused extra also drops its
    // start, leaving 0 from payment 1.
    QTest::newRow("extra with a decimal comma")
        << QByteArray("Loan1Extra=100,5\nLoan1ExtraFrom=7\n" + good) << 0.0 << 1 << "12 500;24 750";
    QTest::newRow("negative extra")
        << QByteArray("Loan1Extra=-100\n" + good) << 0.0 << 1 << "12 500;24 750";
    QTest::newRow("extra that is not finite")
        << QByteArray("Loan1Extra=inf\n" + good) << 0.0 << 1 << "12 500;24 750";
    // A start of 0, or one beyond qint32, refuses the recurring extra as a whole: amount 0, start
    // 1.
    QTest::newRow("first payment 0")
        << QByteArray("Loan1Extra=100\nLoan1ExtraFrom=0\n" + good) << 0.0 << 1 << "12 500;24 750";
    QTest::newRow("first payment beyond 32 bits")
        << QByteArray("Loan1Extra=100\nLoan1ExtraFrom=2147483648\n" + good) << 0.0 << 1
        << "12 500;24 750";
    QTest::newRow("no first payment: from the first")
        << QByteArray("Loan1Extra=100\n") << 100.0 << 1 << "";
    // A count that does not read gives no one-time entries at all, even though entry 1 is valid.
    QTest::newRow("count that is not a number")
        << QByteArray("Loan1OneTimeCount=two\nLoan1OneTime1=12 500\n") << 0.0 << 1 << "";
    QTest::newRow("negative count")
        << QByteArray("Loan1OneTimeCount=-3\nLoan1OneTime1=12 500\n") << 0.0 << 1 << "";
    // A count far above the entries present yields only the one entry that exists.
    QTest::newRow("count larger than the entries")
        << QByteArray("Loan1OneTimeCount=999999999\nLoan1OneTime1=12 500\n") << 0.0 << 1
        << "12 500";
    // Of seven entries only 1 and 7 read: 2 has no amount, 3 a non-number, 4 payment 0, 5 a
    // negative amount, 6 a third field; 1e3 is read as 1000.
    QTest::newRow("entries that do not read, among good ones")
        << QByteArray("Loan1OneTimeCount=7\nLoan1OneTime1=12 500\nLoan1OneTime2=24\n"
                      "Loan1OneTime3=x 5\nLoan1OneTime4=0 5\nLoan1OneTime5=3 -5\n"
                      "Loan1OneTime6=3 4 5\nLoan1OneTime7=36 1e3\n")
        << 0.0 << 1 << "12 500;36 1000";
    QTest::newRow("loan 2's keys are not loan 1's")
        << QByteArray("Loan2Extra=100\nLoan2OneTimeCount=1\nLoan2OneTime1=12 500\n") << 0.0 << 1
        << "";
}

void tst_ExtraPaymentsStore::malformedValuesAreLeftOut()
{
    QFETCH(QByteArray, keys);
    QFETCH(double, recurring);
    QFETCH(int, from);
    QFETCH(QString, oneTime);
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("kestrava.ini")), "[ScheduleWindow]\n" + keys);
    const ProfileFile ini(dir.path(), QStringLiteral("kestrava.ini"));
    const ExtraPayments read = ExtraPaymentsStore::read(ini, section, 1);
    QCOMPARE(static_cast<double>(read.recurring), recurring);
    QCOMPARE(read.recurringFrom, from);
    QStringList entries;
    for (const OneTimeExtra& e : read.oneTime)
        entries << QStringLiteral("%1 %2").arg(e.number).arg(static_cast<double>(e.amount));
    QCOMPARE(entries.join(QLatin1Char(';')), oneTime);
    // Malformed values are dropped silently: problem() stays empty in every row.
    QVERIFY(read.problem().isEmpty());
}

QTEST_GUILESS_MAIN(tst_ExtraPaymentsStore)

#include "tst_ExtraPaymentsStore.moc"
