/*
 * Drives a NumEdit inside a shown, active FieldWindow with real Tab and focus moves, key clicks
 * and pastes, and checks three things: the text it shows in and out of focus, the value it holds,
 * and when it raises exited(). Each test builds its field through makeField, which connects
 * exited() to a recorder, so m_exits holds the value and text seen at every exit. init puts the
 * default locale back to en_US and removes any exception handler before each row, so a de_DE row
 * or an installed handler never reaches the next one. cleanup drops the window, forgets the field
 * pointer and clears the record.
 */
#include "FieldWindow.h"
#include "RecordingExceptionHandler.h"
#include "platform/Application.h"
#include "platform/NumEdit.h"

#include <QClipboard>
#include <QtTest>

namespace {

// What the field held each time it raised exited().
struct Exit
{
    // Kept as long double, so checks can see precision beyond the two decimals the text shows.
    long double value;
    // The text at the moment of the signal, which shows whether the field redrew itself before
    // raising it.
    QString text;
};

} // namespace

class tst_NumEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void display_data();
    void display();
    void typing_data();
    void typing();
    void untouchedLeaveKeepsFullPrecision();
    void settingValue();
    void paste_data();
    void paste();
    void readOnlyTakesNoInput();
    void exitOnlyWhenLeavingForAnotherControl_data();
    void exitOnlyWhenLeavingForAnotherControl();
    void throwingExitHandlerIsReported();

private:
    // A fresh field at 100000 in a shown, active window; exits are recorded.
    void makeField(long double value = 100000);

    std::unique_ptr<FieldWindow> m_window;
    // Set by makeField and reset in cleanup together with the window.
    NumEdit* m_field = nullptr;
    // One entry per exited() signal; the number of entries is how the tests count exits.
    QList<Exit> m_exits;
};

void tst_NumEdit::init()
{
    // The literal expectations assume en_US, with its $ sign and parentheses for negatives; rows
    // that need de_DE switch after this.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A handler left by throwingExitHandlerIsReported would otherwise receive the exceptions of
    // later tests.
    Application::instance()->setExceptionHandler(nullptr);
}

void tst_NumEdit::cleanup()
{
    m_window.reset();
    m_field = nullptr;
    m_exits.clear();
}

void tst_NumEdit::makeField(long double value)
{
    m_field = new NumEdit;
    // The value is set before the window exists, so the first text the tests see is the
    // out-of-focus display form.
    m_field->setValue(value);
    m_window = std::make_unique<FieldWindow>(m_field);
    // The lambda reads m_field when the signal fires, so it records what the field shows at that
    // moment, not what was typed.
    connect(m_field, &NumEdit::exited, this, [this] {
        m_exits.append({m_field->value(), m_field->text()});
    });
    // QVERIFY here returns only from makeField; the calling test goes on, with the failure already
    // recorded.
    QVERIFY(m_window->showActive());
}

void tst_NumEdit::display_data()
{
    // shown is the text out of focus and entered the text while the field has focus.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entered");

    // Out of focus the field shows the locale's currency form; in focus it shows a grouped number
    // with two decimals and no symbol.
    QTest::newRow("amount") << "en_US" << 100000.0 << "$100,000.00"
                            << "100,000.00";
    QTest::newRow("payment rounded for display") << "en_US" << 786.700406 << "$786.70"
                                                 << "786.70";
    // 0.125 is exact in binary, so this is a true tie, and the display rounds it to the even cent,
    // $0.12.
    QTest::newRow("ties to even") << "en_US" << 0.125 << "$0.12"
                                  << "0.12";
    // en_US shows a negative in parentheses out of focus but with a leading minus while typing.
    QTest::newRow("negative") << "en_US" << -1234.5 << "($1,234.50)"
                              << "-1,234.50";
    QTest::newRow("zero") << "en_US" << 0.0 << "$0.00"
                          << "0.00";
    // Out of focus only 12 significant digits are kept: 283212146017.98 has 14, so the cents round
    // away to 283,212,146,018.00, while the entered form keeps them.
    QTest::newRow("12 significant digits: cents rounded away")
        << "en_US" << 283212146017.98 << "$283,212,146,018.00"
        << "283,212,146,017.98";
    // 1e13 has 14 integer digits, more than 12, so the display falls back to general notation,
    // 1E13, with no currency symbol.
    QTest::newRow("beyond 12 digits") << "en_US" << 1e13 << "1E13"
                                      << "10,000,000,000,000.00";
    // de_DE groups with periods, uses a decimal comma and puts the euro sign after a no-break
    // space, U+00A0.
    QTest::newRow("de_DE") << "de_DE" << 100000.0 << QString::fromUtf8("100.000,00\u00a0€")
                           << "100.000,00";
    QTest::newRow("de_DE negative")
        << "de_DE" << -1234.5 << QString::fromUtf8("-1.234,50\u00a0€") << "-1.234,50";
}

void tst_NumEdit::display()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, entered);
    QLocale::setDefault(QLocale(locale));
    makeField(value);

    QCOMPARE(m_field->text(), shown);
    QCOMPARE(m_field->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // Tabbing in switches to the entered form, left-aligned and fully selected, so the first key
    // typed replaces it.
    QVERIFY(m_window->tabIntoField());
    QCOMPARE(m_field->text(), entered);
    QCOMPARE(m_field->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(m_field->selectedText(), entered);
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    QCOMPARE(m_field->text(), shown);
    QCOMPARE(m_field->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // The double from the row, widened to long double, must come back exactly: entering and
    // leaving without typing loses nothing.
    QCOMPARE(m_field->value(), static_cast<long double>(value));
}

void tst_NumEdit::typing_data()
{
    // typed is the text after the keys; restored means that text does not read as a number; value
    // and shown are what the single exit records.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTestEventList>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Each row enters the field at 100000 with Tab, so the whole text is selected.
    auto keys = [](const char* text) {
        QTestEventList list;
        list.addKeyClicks(QString::fromUtf8(text));
        return list;
    };

    QTest::newRow("digits replace the selection")
        << "en_US" << keys("1234") << "1234" << false << 1234.0 << "$1,234.00";
    QTest::newRow("letters and blanks ignored")
        << "en_US" << keys("a1 b2") << "12" << false << 12.0 << "$12.00";
    QTest::newRow("group and decimal separators")
        << "en_US" << keys("1,234.5") << "1,234.5" << false << 1234.5 << "$1,234.50";
    // Only the first decimal separator is kept: 1.2.3 types 1.23.
    QTest::newRow("second decimal separator ignored")
        << "en_US" << keys("1.2.3") << "1.23" << false << 1.23 << "$1.23";
    QTest::newRow("second minus ignored")
        << "en_US" << keys("-1-2") << "-12" << false << -12.0 << "($12.00)";
    // A minus after the digits stays and makes the number negative when read: 12- reads as -12.
    QTest::newRow("minus last makes it negative")
        << "en_US" << keys("12-") << "12-" << false << -12.0 << "($12.00)";
    // A minus between digits stays in the text but is dropped when read, leaving 12.
    QTest::newRow("minus inside is dropped")
        << "en_US" << keys("1-2") << "1-2" << false << 12.0 << "$12.00";
    // The text takes at most twelve characters, so the thirteenth digit, 3, is refused.
    QTest::newRow("twelve characters") << "en_US" << keys("1234567890123") << "123456789012"
                                       << false << 123456789012.0 << "$123,456,789,012.00";
    // Group separators use up places: 1,234,567,890 stops at 1,234,567,89, twelve characters,
    // which reads as 123456789.
    QTest::newRow("group separators count") << "en_US" << keys("1,234,567,890") << "1,234,567,89"
                                            << false << 123456789.0 << "$123,456,789.00";
    // A typed decimal separator or minus still goes in after twelve digits: both of these texts
    // reach thirteen characters.
    QTest::newRow("decimal separator beyond twelve")
        << "en_US" << keys("123456789012.5") << "123456789012." << false << 123456789012.0
        << "$123,456,789,012.00";
    QTest::newRow("minus beyond twelve") << "en_US" << keys("123456789012-") << "123456789012-"
                                         << false << -123456789012.0 << "($123,456,789,012.00)";
    // $, %, +, and e are all refused; only the 5 stays.
    QTest::newRow("symbols ignored") << "en_US" << keys("$5%+e") << "5" << false << 5.0 << "$5.00";

    QTestEventList backspace = keys("123");
    backspace.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("backspace") << "en_US" << backspace << "12" << false << 12.0 << "$12.00";

    QTestEventList decimalsDeleted;
    decimalsDeleted.addKeyClick(Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        decimalsDeleted.addKeyClick(Qt::Key_Backspace);
    decimalsDeleted.addKeyClicks(QStringLiteral("5"));
    // End and three Backspaces strip .00 and leave 100,000; a 5 typed there gives 100,0005, whose
    // misplaced group separator is ignored when read, so the value is 1000005.
    QTest::newRow("caret keys and backspace in the entered text")
        << "en_US" << decimalsDeleted << "100,0005" << false << 1000005.0 << "$1,000,005.00";

    // The text on entry already holds its decimal separator: it takes a place of its own.
    QTestEventList continued;
    continued.addKeyClick(Qt::Key_End);
    continued.addKeyClicks(QStringLiteral("1234"));
    QTest::newRow("separator of the entered text counts")
        << "en_US" << continued << "100,000.0012" << false << 100000.0012 << "$100,000.00";
    QTest::newRow("de_DE separator of the entered text counts")
        << "de_DE" << continued << "100.000,0012" << false << 100000.0012
        << QString::fromUtf8("100.000,00\u00a0€");

    // A separator typed anew, after the entered one was deleted, adds its place.
    QTestEventList retyped;
    retyped.addKeyClick(Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        retyped.addKeyClick(Qt::Key_Backspace);
    retyped.addKeyClicks(QStringLiteral(".123456"));
    // After 100,000.00 loses .00, 100,000 has seven characters. The typed point does not count, so
    // five digits fit: 100,000.12345 is thirteen characters.
    QTest::newRow("separator typed anew adds a place")
        << "en_US" << retyped << "100,000.12345" << false << 100000.12345 << "$100,000.12";

    QTestEventList emptied;
    emptied.addKeyClick(Qt::Key_Backspace);
    // Backspace on the selected text empties it, and an empty field reads as 0, not as a text that
    // fails to read.
    QTest::newRow("emptied is zero") << "en_US" << emptied << "" << false << 0.0 << "$0.00";

    QTestEventList enter = keys("5");
    enter.addKeyClick(Qt::Key_Return);
    // Return does not leave the field, so no exit is recorded before the Tab below.
    QTest::newRow("Enter stays in the field") << "en_US" << enter << "5" << false << 5.0 << "$5.00";

    QTestEventList keypad = keys("1");
    keypad.addKeyClick(Qt::Key_Comma, Qt::KeypadModifier);
    keypad.addKeyClicks(QStringLiteral("5"));
    // Under en_US the keypad's separator key, sent here as Key_Comma, types the locale's decimal
    // point.
    QTest::newRow("keypad separator types the decimal point")
        << "en_US" << keypad << "1.5" << false << 1.5 << "$1.50";

    // Texts with no digits do not read: the Tab is refused, exited() still fires once with the old
    // value and display, and the field goes back to its entered form.
    QTest::newRow("minus alone restores")
        << "en_US" << keys("-") << "-" << true << 100000.0 << "$100,000.00";
    QTest::newRow("decimal separator alone restores")
        << "en_US" << keys(".") << "." << true << 100000.0 << "$100,000.00";
    QTest::newRow("group separators alone restore")
        << "en_US" << keys(",,-") << ",,-" << true << 100000.0 << "$100,000.00";

    // Under de_DE a period groups and a comma is the decimal separator, so 1.234,5 reads as
    // 1234.5.
    QTest::newRow("de_DE decimal comma") << "de_DE" << keys("1.234,5") << "1.234,5" << false
                                         << 1234.5 << QString::fromUtf8("1.234,50\u00a0€");
    // The second decimal comma is dropped, so 1,2,3 types 1,23.
    QTest::newRow("de_DE period groups")
        << "de_DE" << keys("1,2,3") << "1,23" << false << 1.23 << QString::fromUtf8("1,23\u00a0€");
    QTest::newRow("de_DE minus last")
        << "de_DE" << keys("7,5-") << "7,5-" << false << -7.5 << QString::fromUtf8("-7,50\u00a0€");

    QTestEventList keypadComma = keys("1");
    keypadComma.addKeyClick(Qt::Key_Period, Qt::KeypadModifier);
    keypadComma.addKeyClicks(QStringLiteral("5"));
    // Under de_DE the keypad period becomes the decimal comma.
    QTest::newRow("de_DE keypad separator types the comma")
        << "de_DE" << keypadComma << "1,5" << false << 1.5 << QString::fromUtf8("1,50\u00a0€");
}

void tst_NumEdit::typing()
{
    QFETCH(QString, locale);
    QFETCH(QTestEventList, keys);
    QFETCH(QString, typed);
    QFETCH(bool, restored);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale(locale));
    makeField();

    QVERIFY(m_window->tabIntoField());
    keys.simulate(m_field);
    QCOMPARE(m_field->text(), typed);
    // Typing alone never raises exited(); only leaving the field does.
    QVERIFY(m_exits.isEmpty());

    // A text that does not read keeps the focus in the field: the next control never gets it.
    QCOMPARE(m_window->moveFocus(FocusMove::Tab), !restored);
    // The text is redrawn before exited() fires, and it fires once.
    QCOMPARE(m_exits.size(), 1);
    QCOMPARE(static_cast<double>(m_exits.first().value), value);
    QCOMPARE(m_exits.first().text, shown);
    QCOMPARE(static_cast<double>(m_field->value()), value);
    if (restored) {
        // The focus comes back to the field, which shows its number to type again.
        QVERIFY(m_field->hasFocus());
        QVERIFY(m_field->isEntered());
        // Built from the default locale, so it matches the entered form of 100000 in whichever
        // locale the row set.
        QCOMPARE(m_field->text(), QLocale().toString(100000.0, 'f', 2));
        QCOMPARE(m_exits.size(), 1);
    } else {
        QCOMPARE(m_field->text(), shown);
        // Lets pending events run before checking that the focus reached the next control.
        QTest::qWait(0);
        QVERIFY(m_window->next()->hasFocus());
    }
}

// Entering shows 786.70, but leaving without typing keeps the stored 786.7004061234; only typed
// text replaces the value, even when it holds the same digits.
void tst_NumEdit::untouchedLeaveKeepsFullPrecision()
{
    makeField(786.7004061234L);
    QVERIFY(m_window->tabIntoField());
    QCOMPARE(m_field->text(), QStringLiteral("786.70"));
    QVERIFY(m_window->moveFocus(FocusMove::Click));
    QCOMPARE(m_exits.size(), 1);
    QCOMPARE(m_field->value(), 786.7004061234L);

    // Typing the same text back counts as a typed number.
    QVERIFY(m_window->tabIntoField());
    // Tab selects the whole entered text again, so these keys replace it.
    QTest::keyClicks(m_field, QStringLiteral("786.70"));
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    QCOMPARE(m_field->value(), 786.70L);
}

void tst_NumEdit::settingValue()
{
    makeField(100000);
    QSignalSpy changes(m_field, &QLineEdit::textChanged);
    // Setting the value the field already holds emits no textChanged.
    m_field->setValue(100000);
    QCOMPARE(changes.size(), 0);
    // A different value redraws once, in the out-of-focus form.
    m_field->setValue(-5);
    QCOMPARE(m_field->text(), QStringLiteral("($5.00)"));
    QCOMPARE(changes.size(), 1);

    // With the focus the new number is shown ready for typing, and leaving keeps it whole.
    QVERIFY(m_window->tabIntoField());
    QTest::keyClicks(m_field, QStringLiteral("9"));
    // setValue while focused replaces the typed 9 and shows the new number in entered form, 2.34.
    m_field->setValue(2.345L);
    QCOMPARE(m_field->text(), QStringLiteral("2.34"));
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    // Leaving after setValue without further typing keeps 2.345, not the 2.34 that was shown.
    QCOMPARE(m_field->value(), 2.345L);
    QCOMPARE(m_field->text(), QStringLiteral("$2.34"));
}

void tst_NumEdit::paste_data()
{
    // Each row pastes over the fully selected entered text of 100000, and typed is the text
    // afterward.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<PasteRoute>("route");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("typed");

    // Pasted text goes through the same filter as typing, so the $ is dropped.
    QTest::newRow("currency text") << "en_US" << PasteRoute::CtrlV << "$1,234.56"
                                   << "1,234.56";
    QTest::newRow("letters dropped") << "en_US" << PasteRoute::CtrlV << "12abc34"
                                     << "1234";
    // Seventeen digits are cut to the twelve-character limit.
    QTest::newRow("cut at the limit") << "en_US" << PasteRoute::CtrlV << "12345678901234567"
                                      << "123456789012";
    QTest::newRow("second minus dropped") << "en_US" << PasteRoute::CtrlV << "-12-3"
                                          << "-123";
    // With no acceptable character the paste changes nothing, so the selected 100,000.00 stays.
    QTest::newRow("nothing acceptable keeps the text") << "en_US" << PasteRoute::CtrlV << "abc"
                                                       << "100,000.00";
    QTest::newRow("from the context menu") << "en_US" << PasteRoute::ContextMenu << "$7.5x"
                                           << "7.5";
    QTest::newRow("de_DE currency text")
        << "de_DE" << PasteRoute::CtrlV << QString::fromUtf8("1.234,56\u00a0€") << "1.234,56";
    // Text committed by an input method is filtered too: 4a-2 becomes 4-2, and the minus between
    // digits stays in the text.
    QTest::newRow("committed by an input method") << "en_US" << PasteRoute::InputMethod << "4a-2"
                                                  << "4-2";
    QTest::newRow("de_DE from the context menu") << "de_DE" << PasteRoute::ContextMenu << "3,25 EUR"
                                                 << "3,25";
}

void tst_NumEdit::paste()
{
    QFETCH(QString, locale);
    QFETCH(PasteRoute, route);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QLocale::setDefault(QLocale(locale));
    makeField();
    QVERIFY(m_window->tabIntoField());
    QVERIFY(pasteInto(m_field, route, pasted));
    QCOMPARE(m_field->text(), typed);
}

void tst_NumEdit::readOnlyTakesNoInput()
{
    makeField(250);
    m_field->setReadOnly(true);
    // The clipboard holds digits, so any paste that got through would change the text.
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    QVERIFY(m_window->tabIntoField());
    QTest::keyClicks(m_field, QStringLiteral("12"));
    QTest::keyClick(m_field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_field, Qt::Key_Backspace);
    // Keys, Ctrl+V and Backspace all leave the entered text as it was.
    QCOMPARE(m_field->text(), QStringLiteral("250.00"));
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    QCOMPARE(m_field->value(), 250.0L);
    QCOMPARE(m_field->text(), QStringLiteral("$250.00"));
}

void tst_NumEdit::exitOnlyWhenLeavingForAnotherControl_data()
{
    addFocusMoveRows();
}

void tst_NumEdit::exitOnlyWhenLeavingForAnotherControl()
{
    // Rows come from addFocusMoveRows: each names a focus move and whether it leaves the field.
    QFETCH(FocusMove, move);
    QFETCH(bool, leaves);
    makeField();
    QVERIFY(m_window->tabIntoField());
    QTest::keyClicks(m_field, QStringLiteral("42"));

    QVERIFY(m_window->moveFocus(move));
    if (leaves) {
        QCOMPARE(m_exits.size(), 1);
        QCOMPARE(m_field->value(), 42.0L);
        QCOMPARE(m_field->text(), QStringLiteral("$42.00"));
        return;
    }
    // The focus was only borrowed: the typed text waits, Value is unchanged, no exit.
    QVERIFY(m_exits.isEmpty());
    QVERIFY(m_field->isEntered());
    QCOMPARE(m_field->text(), QStringLiteral("42"));
    QCOMPARE(m_field->value(), 100000.0L);
    // The text was not selected again, so the 5 goes after 42 and the number reads as 425.
    QTest::keyClicks(m_field, QStringLiteral("5"));
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    QCOMPARE(m_exits.size(), 1);
    QCOMPARE(m_field->value(), 425.0L);
}

// An exception thrown from an exited() handler reaches the application's exception handler, with
// the field as sender, and the field still finishes leaving: its value is 7 and it shows $7.00.
void tst_NumEdit::throwingExitHandlerIsReported()
{
    RecordingExceptionHandler handler;
    Application::instance()->setExceptionHandler(&handler);
    makeField();
    // Connected after makeField's recorder, so the recorder runs first and the throw comes after
    // it.
    connect(m_field, &NumEdit::exited, this,
            [] { throw EConvertError(QStringLiteral("'x' is not a valid integer value")); });
    QVERIFY(m_window->tabIntoField());
    QTest::keyClicks(m_field, QStringLiteral("7"));
    QVERIFY(m_window->moveFocus(FocusMove::Tab));
    QCOMPARE(handler.messages, QStringList{QStringLiteral("'x' is not a valid integer value")});
    QCOMPARE(handler.senders.value(0), m_field);
    QCOMPARE(m_field->value(), 7.0L);
    QCOMPARE(m_field->text(), QStringLiteral("$7.00"));
}

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    // Sets the locale once more before qExec, ahead of the first init.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tst_NumEdit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_NumEdit.moc"
