#include "FieldWindow.h"
#include "MainWindowFixture.h"
#include "calc/LoanCalculation.h"
#include "calc/PaymentFormula.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/FnpNumericEdit.h"
#include "platform/NumEdit.h"
#include "platform/NumberFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QString mathMessage =
    QStringLiteral("Valid results cannot be calculated using\n\rthe variables you have entered."
                   "\n\r\n\rPlease try again with reasonable values.");
const QString otherMessage =
    QStringLiteral("An unidentified error has occurred.\r\n\r\nIf you wish contact Quorvane "
                   "Software    \r\n\r\nat:  support@quorvane.com");

constexpr int actionsPerRow = 10000;

enum class Kind
{
    Amount,
    Payment,
    Term,
    Rate,
};

FieldEdit* fieldOf(const LoanPanel::Controls& c, Kind kind)
{
    switch (kind) {
    case Kind::Amount:
        return c.edtLoan;
    case Kind::Payment:
        return c.edtPayment;
    case Kind::Term:
        return c.edtTerm;
    case Kind::Rate:
        return c.edtInterest;
    }
    return nullptr;
}

// A text a user could paste: digits, both separators, signs, blanks, letters and currency
// symbols, in any order.
QString pasteText(QRandomGenerator& random)
{
    static const QString pieces[] = {QStringLiteral("0"),        QStringLiteral("7"),
                                     QStringLiteral("42"),       QStringLiteral("."),
                                     QStringLiteral(","),        QStringLiteral("-"),
                                     QStringLiteral(" "),        QStringLiteral("e"),
                                     QStringLiteral("E5"),       QStringLiteral("x"),
                                     QStringLiteral("$"),        QStringLiteral("\u20ac"),
                                     QStringLiteral("\u00a0"),   QStringLiteral("1.234,56"),
                                     QStringLiteral("1,234.56"), QStringLiteral("999999999999"),
                                     QStringLiteral("\t"),       QStringLiteral("\n")};
    QString text;
    const int count = random.bounded(6);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// Random keys and pastes, with fixed seeds, into each kind of field of both loan panels. After
// every leave the field holds a number, both panels show what a fresh recalculation from their
// fields gives, and the only errors are those the recalculation is defined to raise, each
// reported through the application's handler.
class tst_KeyStorm : public QObject
{
    Q_OBJECT

private slots:
    void storm_data();
    void storm();
};

void tst_KeyStorm::storm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<quint32>("seed");

    quint32 seed = 20040420;
    for (const char* locale : {"en_US", "de_DE"}) {
        for (const auto& [name, kind] :
             {std::pair{"amount", Kind::Amount}, std::pair{"payment", Kind::Payment},
              std::pair{"term", Kind::Term}, std::pair{"rate", Kind::Rate}})
            QTest::addRow("%s %s", locale, name) << QString::fromLatin1(locale) << kind << seed++;
    }
}

void tst_KeyStorm::storm()
{
    QFETCH(QString, locale);
    QFETCH(Kind, kind);
    QFETCH(quint32, seed);
    QLocale::setDefault(QLocale(locale));

    MainWindowFixture f;
    QVERIFY(f.start());
    const LoanPanel::Controls panels[] = {f.w().panel1().controls(), f.w().panel2().controls()};
    QRandomGenerator random(seed);
    QStringList log; // the latest actions, for the report of a failure
    const auto note = [&log](const QString& action) {
        log.append(action);
        if (log.size() > 40)
            log.removeFirst();
    };
    const auto where = [&log](int step) {
        return QStringLiteral("step %1, after: %2").arg(step).arg(log.join(u' ')).toUtf8();
    };

    int panel = 0;
    FieldEdit* field = fieldOf(panels[panel], kind);
    field->setFocus(Qt::TabFocusReason);
    qsizetype messagesSeen = 0;
    int mathErrors = 0;
    int leaves = 0;
    bool loan1Stale = false; // loan 1 was reset after a math error and not recalculated since

    for (int step = 0; step < actionsPerRow; ++step) {
        const int pick = random.bounded(100);
        if (pick < 30) {
            const char c = char('0' + random.bounded(10));
            note(QString(QLatin1Char(c)));
            QTest::keyClick(field, c);
        } else if (pick < 50) {
            static const char others[] = {'.', '.', ',', ',', '-', '-', ' ', 'a', 'e', 'E'};
            const char c = others[random.bounded(int(sizeof others))];
            note(QString(QLatin1Char(c)));
            QTest::keyClick(field, c);
        } else if (pick < 70) {
            static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Backspace, Qt::NoModifier},
                {Qt::Key_Backspace, Qt::NoModifier},
                {Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_Delete, Qt::NoModifier},
                {Qt::Key_Home, Qt::NoModifier},
                {Qt::Key_End, Qt::NoModifier},
                {Qt::Key_Left, Qt::NoModifier},
                {Qt::Key_Right, Qt::NoModifier},
                {Qt::Key_Left, Qt::ShiftModifier},
                {Qt::Key_Right, Qt::ShiftModifier},
                {Qt::Key_Home, Qt::ShiftModifier},
                {Qt::Key_End, Qt::ShiftModifier},
                {Qt::Key_A, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier},
                {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                {Qt::Key_Y, Qt::ControlModifier}};
            const auto& [key, modifiers] = keys[random.bounded(int(std::size(keys)))];
            note(QKeySequence(key | modifiers).toString());
            QTest::keyClick(field, key, modifiers);
        } else if (pick < 80) {
            const QString text = pasteText(random);
            const auto route = PasteRoute(random.bounded(3));
            note(QStringLiteral("paste%1\"%2\"").arg(int(route)).arg(text));
            QVERIFY(pasteInto(field, route, text));
        } else {
            // Tab away, then into a field of this kind in either panel: by mouse or by Tab.
            const bool backtab = random.bounded(2) == 0;
            note(backtab ? QStringLiteral("Backtab") : QStringLiteral("Tab"));
            QTest::keyClick(field, backtab ? Qt::Key_Backtab : Qt::Key_Tab,
                            backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
            FieldEdit* const left = field;
            ++leaves;
            panel = random.bounded(2);
            field = fieldOf(panels[panel], kind);
            if (random.bounded(2) == 0) {
                note(QStringLiteral("click%1").arg(panel + 1));
                QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
            } else {
                note(QStringLiteral("enter%1").arg(panel + 1));
                field->setFocus(Qt::TabFocusReason);
            }
            QCoreApplication::processEvents();
            if (QApplication::focusWidget() != field)
                field->setFocus(Qt::TabFocusReason); // a reset can take the focus to loan 1

            // Checked once the focus has settled in the next field, so that every
            // recalculation the moves started has run. A currency text that does not read as a
            // number keeps the focus in its field, with the previous value restored; the field
            // was left all the same.
            try {
                // Errors: only those the recalculation is defined to raise, each reported.
                const QList<MessageRequest>& messages = f.dialogs.messages();
                bool mathError = false;
                for (; messagesSeen < messages.size(); ++messagesSeen) {
                    const QString& text = messages.at(messagesSeen).text;
                    if (text == mathMessage) {
                        mathError = true;
                        mathErrors++;
                        QCOMPARE(panels[0].edtLoan->value(), 100000.0L);
                        QCOMPARE(panels[0].edtTerm->value(), 360.0);
                        QCOMPARE(panels[0].edtInterest->value(), 8.75);
                        QCOMPARE(panels[0].cbFrequency->currentText(),
                                 QStringLiteral("Monthly 12"));
                        continue;
                    }
                    // A number of payments beyond the 32-bit range cannot be counted
                    QVERIFY2(text == otherMessage, where(step).constData());
                    QVERIFY2(panels[0].edtTerm->value() >= 2147483648.0 ||
                                 panels[1].edtTerm->value() >= 2147483648.0,
                             where(step).constData());
                }
                if (mathError)
                    loan1Stale = true;

                // The field left holds a number.
                if (auto* numeric = qobject_cast<FnpNumericEdit*>(left)) {
                    QVERIFY2(NumberFormat::tryParseFloat(numeric->text()).has_value(),
                             where(step).constData());
                } else {
                    auto* currency = static_cast<NumEdit*>(left);
                    QVERIFY2(std::isfinite(currency->value()), where(step).constData());
                    if (QApplication::focusWidget() != currency)
                        QVERIFY2(currency->text() ==
                                     NumberFormat::formatCurrency(currency->value()),
                                 where(step).constData());
                }

                // Both panels show what their fields give; loan 1 after a math error only once
                // it has been recalculated, as it keeps its results until then.
                for (int p = 0; p < 2; ++p) {
                    const LoanPanel::Controls& c = panels[p];
                    const qint32 code = f.w().lastValues(p + 1).freqCode;
                    const double term = c.edtTerm->value();
                    bool shows = c.lblTerm->text() == LoanCalculation::termText(term, code);
                    if (term < 2147483648.0) { // else reported above; the results stay
                        const qint32 n = LoanCalculation::paymentCount(term);
                        const double amount = static_cast<double>(c.edtLoan->value());
                        try {
                            const long double payment = PaymentFormula::CalcPayment(
                                n, code, amount, c.edtInterest->value());
                            const LoanCalculation::Totals totals =
                                LoanCalculation::totals(payment, n, amount);
                            shows = shows && c.edtPayment->value() == payment &&
                                    c.edtTotalPaid->value() == totals.totalPaid &&
                                    c.edtInterestPaid->value() == totals.interestPaid;
                        } catch (const EMathError&) {
                            // The panel cannot show these; its recalculation reported the error
                            QVERIFY2(mathErrors > 0, where(step).constData());
                            continue;
                        }
                    }
                    if (p == 0 && loan1Stale) {
                        loan1Stale = !shows;
                        continue;
                    }
                    QVERIFY2(shows, (QStringLiteral("loan %1: ").arg(p + 1).toUtf8() + where(step))
                                        .constData());
                }

            } catch (const Exception& error) {
                // A field that does not read as a number where the checks read it
                QFAIL((error.message().toUtf8() + ": " + where(step)).constData());
            }
        }
    }
    qInfo("%d actions, %d leaves, %lld errors reported (%d math errors)", actionsPerRow, leaves,
          static_cast<long long>(messagesSeen), mathErrors);
}

int main(int argc, char* argv[])
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_KeyStorm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_KeyStorm.moc"
