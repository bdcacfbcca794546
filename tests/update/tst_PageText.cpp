/*
 * Pins down, through Qt Test data tables, how PageText turns the raw bytes of a response into
 * text. decode takes a body and a Content-Type value, charsetOf takes the charset parameter out of
 * a Content-Type value, and metaCharset finds a charset named in an HTML META tag. Each test slot
 * reads its rows from the matching _data slot with QFETCH and compares a single call's result with
 * the expected value. Taken together, the decode rows fix an order: a byte-order mark wins over
 * the Content-Type charset, which wins over META, which wins over reading the bytes as UTF-8 or
 * else as Windows-1252.
 */
#include "update/PageText.h"

#include <QtTest>

class tst_PageText : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale before any row runs, so the expected texts do not depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void decode_data();
    void decode();
    void charsetOf_data();
    void charsetOf();
    void metaCharset_data();
    void metaCharset();
};

void tst_PageText::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    // Both "Latin-1" and "UTF-8" rows expect this same text, so each of the two byte forms must
    // come out as an é.
    const QString cafe = QStringLiteral("Caf\u00e9 au lait");
    QTest::newRow("Latin-1, nothing declared")
        << QByteArray("Caf\xe9 au lait") << QByteArray() << cafe;
    QTest::newRow("UTF-8, nothing declared")
        << QByteArray("Caf\xc3\xa9 au lait") << QByteArray("text/plain") << cafe;
    // With nothing declared, bytes 0x80 to 0x9F are read as Windows-1252 characters, not as
    // control codes: 0x93 and 0x94 become curly quotes, 0x80 the euro sign and 0x85 an ellipsis.
    QTest::newRow("Windows-1252 beyond Latin-1")
        << QByteArray("\x93quoted\x94 \x80 5 \x85") << QByteArray()
        << QStringLiteral("\u201cquoted\u201d \u20ac 5 \u2026");
    // A lone 0xC3 at the end is not a whole UTF-8 sequence, so the whole body is read byte by byte
    // instead and 0xC3 becomes Ã.
    QTest::newRow("UTF-8 cut inside a character is not UTF-8")
        << QByteArray("Caf\xc3") << QByteArray() << QStringLiteral("Caf\u00c3");
    QTest::newRow("ASCII") << QByteArray("plain\r\ntext") << QByteArray() << "plain\r\ntext";
    // A declared ISO-8859-1 is obeyed even though the bytes are valid UTF-8: C3 A9 becomes the two
    // characters Ã and ©.
    QTest::newRow("Content-Type charset wins over UTF-8")
        << QByteArray("Caf\xc3\xa9") << QByteArray("text/plain; charset=ISO-8859-1")
        << QStringLiteral("Caf\u00c3\u00a9");
    QTest::newRow("Content-Type charset in quotes")
        << QByteArray("Caf\xe9") << QByteArray("text/plain;charset=\"windows-1252\"")
        << QStringLiteral("Caf\u00e9");
    QTest::newRow("Content-Type charset of another script")
        << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QByteArray("text/html; charset=windows-1251")
        << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    // A declared UTF-8 is not second-guessed: the invalid byte 0xE9 becomes U+FFFD instead of
    // falling back to é.
    QTest::newRow("declared UTF-8 stays UTF-8")
        << QByteArray("Caf\xe9") << QByteArray("text/plain; charset=utf-8")
        << QStringLiteral("Caf\ufffd");
    // An unknown charset name is ignored and decoding falls back to looking at the body.
    QTest::newRow("unknown charset: the body decides")
        << QByteArray("Caf\xe9") << QByteArray("text/plain; charset=x-unheard-of")
        << QStringLiteral("Caf\u00e9");
    // The META charset is applied to the whole body, the tag included, so C3 A9 after it becomes
    // Ã©.
    QTest::newRow("META charset")
        << QByteArray("<html><head><meta charset=\"iso-8859-1\"></head>Caf\xc3\xa9") << QByteArray()
        << QStringLiteral("<html><head><meta charset=\"iso-8859-1\"></head>Caf\u00c3\u00a9");
    QTest::newRow("META Content-Type")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=windows-1251\">\xcf")
        << QByteArray("text/html")
        << QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                          "charset=windows-1251\">\u041f");
    // The header says utf-8 and the META tag says windows-1251; the header wins, so C3 A9 becomes
    // é.
    QTest::newRow("Content-Type before META")
        << QByteArray("<meta charset=\"windows-1251\">\xc3\xa9")
        << QByteArray("text/html; charset=utf-8")
        << QStringLiteral("<meta charset=\"windows-1251\">\u00e9");
    // A META tag naming UTF-16 cannot describe bytes that were readable enough to find the tag, so
    // UTF-8 is used instead.
    QTest::newRow("META naming UTF-16 means UTF-8")
        << QByteArray("<meta charset=\"utf-16\">\xc3\xa9") << QByteArray()
        << QStringLiteral("<meta charset=\"utf-16\">\u00e9");
    // The UTF-8 byte-order mark outranks the header's ISO-8859-1 and does not appear in the text.
    QTest::newRow("byte-order mark wins")
        << QByteArray("\xef\xbb\xbf"
                      "Caf\xc3\xa9")
        << QByteArray("text/plain; charset=iso-8859-1") << QStringLiteral("Caf\u00e9");
    // The length of 10 is given because the literal holds NUL bytes; FF FE marks little-endian
    // UTF-16.
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xff\xfe"
                                                        "C\0a\0f\0\xe9\0",
                                                        10)
                                          << QByteArray() << QStringLiteral("Caf\u00e9");
    // Text stops at the first NUL, so the FF FE after it is never seen as a byte-order mark; the
    // length of 8 keeps the NUL and what follows in the body.
    QTest::newRow("NUL ends the text")
        << QByteArray("a\nb\0\xff\xfe c", 8) << QByteArray() << "a\nb";
    QTest::newRow("NUL ends declared text")
        << QByteArray("a\xe9\0b", 4) << QByteArray("text/plain; charset=latin1")
        << QStringLiteral("a\u00e9");
    // An empty body gives a null QString.
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
}

void tst_PageText::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(PageText::decode(body, contentType), text);
}

void tst_PageText::charsetOf_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("charset");

    QTest::newRow("none") << QByteArray("text/html") << QByteArray();
    QTest::newRow("plain") << QByteArray("text/html; charset=utf-8") << QByteArray("utf-8");
    // The parameter name is matched in any case and the blanks around it are trimmed, while the
    // value keeps its capitals.
    QTest::newRow("capitals and blanks")
        << QByteArray("text/plain ;  CHARSET = ISO-8859-1 ") << QByteArray("ISO-8859-1");
    QTest::newRow("quoted") << QByteArray("text/plain; charset=\"koi8-r\"") << QByteArray("koi8-r");
    QTest::newRow("after another parameter")
        << QByteArray("text/plain; format=flowed; charset=latin1") << QByteArray("latin1");
    // Without a semicolon the whole value is the media type, so "charset=" there is no parameter.
    QTest::newRow("type named charset is no parameter")
        << QByteArray("charset=utf-8") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_PageText::charsetOf()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, charset);
    QCOMPARE(PageText::charsetOf(contentType), charset);
}

void tst_PageText::metaCharset_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("charset");

    // Unlike charsetOf, metaCharset returns the name in lower case.
    QTest::newRow("meta charset") << QByteArray("<head><meta charset=\"UTF-8\"></head>")
                                  << QByteArray("utf-8");
    QTest::newRow("unquoted") << QByteArray("<META CHARSET=latin1>") << QByteArray("latin1");
    QTest::newRow("in CONTENT")
        << QByteArray(
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">")
        << QByteArray("iso-8859-1");
    QTest::newRow("blanks around =")
        << QByteArray("<meta charset = 'koi8-r' >") << QByteArray("koi8-r");
    // A META tag without a charset is skipped, and the first tag that names one wins over later
    // ones.
    QTest::newRow("first that names one")
        << QByteArray("<meta name=\"x\"><meta charset=\"windows-1251\"><meta charset=\"utf-8\">")
        << QByteArray("windows-1251");
    // "charset=" only counts inside a META tag.
    QTest::newRow("outside META") << QByteArray("<p>charset=utf-8</p>") << QByteArray();
    QTest::newRow("no META") << QByteArray("Caf\xe9") << QByteArray();
}

void tst_PageText::metaCharset()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, charset);
    QCOMPARE(PageText::metaCharset(body), charset);
}

QTEST_GUILESS_MAIN(tst_PageText)
#include "tst_PageText.moc"
