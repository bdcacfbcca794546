/*
 * Tests for VersionPage, which turns a fetched version page into product facts and compares
 * versions. Page bytes go through PageText::decode, then splitLines, then ParseTags, which reads
 * META HTTP-EQUIV name and CONTENT value pairs into a Values record using the tag names in a
 * TWfiTags. Other tests cover the helpers for dates, download file names and the two ways of
 * comparing versions. Each data-driven slot gets its rows from the matching *_data table. The
 * filled helper turns a Values record into a list of strings, so that one QCOMPARE checks every
 * field at once.
 */
#include "platform/Exceptions.h"
#include "update/PageText.h"
#include "update/VersionPage.h"

#include <QDate>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The values a page gave, as "Field=value" for every field that is not empty.
QStringList filled(const VersionPage::Values& v)
{
    // Entries come out in the order of the fields table, not the order of the page. That is why
    // the expected lists below put ProductName before ProductVersion even when the page names the
    // version first.
    QStringList out;
    // Holds pointers into v rather than copies, so each entry reads the member as it is now; the
    // array lives only for this call.
    const std::pair<const char*, const QString*> fields[] = {
        {"ProductName", &v.ProductName},
        {"ProductReadMe", &v.ProductReadMe},
        {"ProductReadMeExt", &v.ProductReadMeExt},
        {"ProductVersion", &v.ProductVersion},
        {"ProductDateStr", &v.ProductDateStr},
        {"ProductAuthor", &v.ProductAuthor},
        {"ProductAuthorEMail", &v.ProductAuthorEMail},
        {"DownloadURL", &v.DownloadURL},
        {"RedirectURL", &v.RedirectURL},
        {"RunParams", &v.RunParams},
        {"Sha256", &v.Sha256},
    };
    for (const auto& [name, value] : fields) {
        // Empty fields are left out. A field the page never named and one it named with an empty
        // value therefore look the same here.
        if (!value->isEmpty())
            out << QString::fromLatin1(name) + u'=' + *value;
    }
    return out;
}

} // namespace

class tst_VersionPage : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale for the whole run, so no test depends on the locale of the machine
    // it runs on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void splitLines_data();
    void splitLines();
    void parseTags_data();
    void parseTags();
    void tagsFillOnlyWhatTheyName();
    void valuesDecodeWhole_data();
    void valuesDecodeWhole();
    void valuesAreTextOfThePage();
    void parseDate_data();
    void parseDate();
    void downloadFileName_data();
    void downloadFileName();
    void buildNumber_data();
    void buildNumber();
    void simpleString_data();
    void simpleString();
};

void tst_VersionPage::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    using L = QStringList;
    QTest::newRow("LF") << "a\nb" << L{"a", "b"};
    QTest::newRow("CR") << "a\rb" << L{"a", "b"};
    // Only CR directly followed by LF counts as one line end. LF CR, and CR before CR LF, each
    // leave an empty line between.
    QTest::newRow("CR LF is one end") << "a\r\nb" << L{"a", "b"};
    QTest::newRow("LF CR is two ends") << "a\n\rb" << L{"a", "", "b"};
    QTest::newRow("CR CR LF") << "a\r\r\nb" << L{"a", "", "b"};
    // A final line end closes the last line and does not open an empty one after it.
    QTest::newRow("last end adds no line") << "a\r\n" << L{"a"};
    // The length is passed so that the QString keeps the embedded NUL. Everything from the NUL on
    // is dropped, including the complete line after it.
    QTest::newRow("NUL ends the text") << QString::fromUtf16(u"a\nb\0c\nd", 7) << L{"a", "b"};
    QTest::newRow("NUL first") << QString::fromUtf16(u"\0a", 2) << L{};
    // Characters outside ASCII pass through unchanged, including a surrogate pair.
    QTest::newRow("characters kept") << QStringLiteral("\u00e9t\u00e9 \U0001F600\n")
                                     << L{QStringLiteral("\u00e9t\u00e9 \U0001F600")};
}

void tst_VersionPage::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(VersionPage::splitLines(text), lines);
}

void tst_VersionPage::parseTags_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("values");

    // Only tag names that the program's TWfiTags uses fill a field. The Content-Type line names
    // none of them and is skipped.
    QTest::newRow("well-formed page")
        << QByteArray(
               "<html><head>\r\n"
               "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">\r\n"
               "<META HTTP-EQUIV=\"name\" CONTENT=\"Kestrava\">\r\n"
               "<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">\r\n"
               "<META HTTP-EQUIV=\"date\" CONTENT=\"May 3, 2004\">\r\n"
               "<META HTTP-EQUIV=\"url\" CONTENT=\"http://h/dl/ksv1300.exe\">\r\n"
               "<META HTTP-EQUIV=\"readme\" CONTENT=\"http://h/readme.txt\">\r\n"
               "<META HTTP-EQUIV=\"runparams\" CONTENT=\"/S /D=x\">\r\n"
               "<META HTTP-EQUIV=\"author\" CONTENT=\"Quorvane\">\r\n"
               "<META HTTP-EQUIV=\"email\" CONTENT=\"info@quorvane.com\">\r\n"
               "</head><body>Kestrava</body></html>\r\n")
        << QStringList{"ProductName=Kestrava",
                       "ProductReadMe=http://h/readme.txt",
                       "ProductVersion=1.3.00",
                       "ProductDateStr=May 3, 2004",
                       "ProductAuthor=Quorvane",
                       "ProductAuthorEMail=info@quorvane.com",
                       "DownloadURL=http://h/dl/ksv1300.exe",
                       "RunParams=/S /D=x"};
    // The checksum text is expected back exactly as the page gave it.
    QTest::newRow("update file checksum")
        << QByteArray(
               "<META HTTP-EQUIV=\"url\" CONTENT=\"http://h/dl/ksv1300.exe\">\r\n"
               "<META HTTP-EQUIV=\"sha256\" CONTENT=\"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b"
               "2b0b822cd15d6c15b0f00a08\">\r\n")
        << QStringList{"DownloadURL=http://h/dl/ksv1300.exe",
                       "Sha256=9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"};
    QTest::newRow("no tag at all")
        << QByteArray("<html><body>Kestrava 1.3.00</body></html>") << QStringList{};
    QTest::newRow("Content-Type ignored")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html\">") << QStringList{};
    QTest::newRow("lower-case meta is read")
        << QByteArray("<meta http-equiv=\"version\" CONTENT=\"1.3.00\">")
        << QStringList{"ProductVersion=1.3.00"};
    // Only upper-case CONTENT= is matched. Without it, the row expects the text from the ninth
    // character of the line up to the next double quote, which here is TP-EQUIV=.
    QTest::newRow("lower-case content= reads from the ninth character")
        << QByteArray("<META HTTP-EQUIV=\"version\" content=\"1.3.00\">")
        << QStringList{"ProductVersion=TP-EQUIV="};
    // Tag names match with case, so Version fills nothing.
    QTest::newRow("tag name keeps its case")
        << QByteArray("<META HTTP-EQUIV=\"Version\" CONTENT=\"1.3.00\">") << QStringList{};
    QTest::newRow("blanks on both sides of = name a blank")
        << QByteArray("<META HTTP-EQUIV = \"version\" CONTENT=\"1.3.00\">") << QStringList{};
    // A single blank next to = gives the empty name. The program's tags map the empty name to
    // ProductReadMeExt, so the value lands there.
    QTest::newRow("blank after = gives the empty name")
        << QByteArray("<META HTTP-EQUIV= \"version\" CONTENT=\"1.3.00\">")
        << QStringList{"ProductReadMeExt=1.3.00"};
    QTest::newRow("blank before = gives the empty name")
        << QByteArray("<META HTTP-EQUIV =\"version\" CONTENT=\"1.3.00\">")
        << QStringList{"ProductReadMeExt=1.3.00"};
    // Single quotes do not delimit a value. The value runs to the next double quote, so with none
    // after it nothing is read.
    QTest::newRow("single quotes, no double quote after")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT='1.3.00'>") << QStringList{};
    QTest::newRow("single quotes run to the next double quote")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT='1.3.00' x=\"y\">")
        << QStringList{"ProductVersion=1.3.00' x="};
    // Even without a quote, the one character after CONTENT= is skipped. Here the 1 is lost and
    // the value runs on to the next double quote.
    QTest::newRow("no quotes lose the first character")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=1.3.00 x=\"y\">")
        << QStringList{"ProductVersion=.3.00 x="};
    // CONTENT= is found anywhere in the line, even inside a comment before the tag name.
    QTest::newRow("CONTENT= before the name")
        << QByteArray("<!-- CONTENT=\"1.3.00\" --><META HTTP-EQUIV=\"version\">")
        << QStringList{"ProductVersion=1.3.00"};
    // Only HTTP-EQUIV names a tag, so a NAME= line yields nothing.
    QTest::newRow("NAME= is ignored")
        << QByteArray("<META NAME=\"version\" CONTENT=\"1.3.00\">") << QStringList{};
    // Each line gives at most one name and one value. The second tag on the line is not seen,
    // unlike the CR and LF rows below, where each tag has its own line.
    QTest::newRow("two tags on a line: the first of each")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">"
                      "<META HTTP-EQUIV=\"date\" CONTENT=\"May 3, 2004\">")
        << QStringList{"ProductVersion=1.3.00"};
    QTest::newRow("empty name fills the empty tag")
        << QByteArray("<META HTTP-EQUIV=\"\" CONTENT=\"http://h/readme.rtf\">")
        << QStringList{"ProductReadMeExt=http://h/readme.rtf"};
    // A later line with the same tag overwrites the value of an earlier one.
    QTest::newRow("last occurrence wins")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">\n"
                      "<META HTTP-EQUIV=\"version\" CONTENT=\"1.4.00\">\n")
        << QStringList{"ProductVersion=1.4.00"};
    // The NUL survives decode, and splitLines stops there, so the date tag after it is never
    // parsed.
    QTest::newRow("nothing after NUL")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">\n")
               .append('\0')
               .append("<META HTTP-EQUIV=\"date\" CONTENT=\"May 3, 2004\">\n")
        << QStringList{"ProductVersion=1.3.00"};
    QTest::newRow("CR separates tags")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">"
                      "\r<META HTTP-EQUIV=\"name\" CONTENT=\"K\">")
        << QStringList{"ProductName=K", "ProductVersion=1.3.00"};
    QTest::newRow("LF separates tags")
        << QByteArray("<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">"
                      "\n<META HTTP-EQUIV=\"name\" CONTENT=\"K\">")
        << QStringList{"ProductName=K", "ProductVersion=1.3.00"};
    QTest::newRow("element over two lines is not seen")
        << QByteArray("<META HTTP-EQUIV=\"version\"\r\nCONTENT=\"1.3.00\">")
        << QStringList{"ProductVersion=TP-EQUIV="};
    // Values are taken verbatim, with no entity decoding and no trimming of blanks.
    QTest::newRow("entities and blanks kept")
        << QByteArray("<META HTTP-EQUIV=\"name\" CONTENT=\" K &amp; Co \">")
        << QStringList{"ProductName= K &amp; Co "};
    // 999 characters is the longest value that is read. At 1000 the value comes back empty, so the
    // next row expects no field at all.
    QTest::newRow("value of 999 characters is read")
        << QByteArray("<META HTTP-EQUIV=\"name\" CONTENT=\"" + QByteArray(999, 'v') + "\">")
        << QStringList{"ProductName=" + QString(999, u'v')};
    QTest::newRow("value of 1000 characters is empty")
        << QByteArray("<META HTTP-EQUIV=\"name\" CONTENT=\"" + QByteArray(1000, 'v') + "\">")
        << QStringList{};
    // An overlong name also becomes empty, and the empty name fills ProductReadMeExt.
    QTest::newRow("name of 1000 characters is empty")
        << QByteArray("<META HTTP-EQUIV=\"" + QByteArray(1000, 'n') + "\" CONTENT=\"x\">")
        << QStringList{"ProductReadMeExt=x"};
}

void tst_VersionPage::parseTags()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, values);
    VersionPage::Values read;
    // The same decode, split and parse chain that a fetched page goes through, with the program's
    // own tag names.
    VersionPage::ParseTags(VersionPage::splitLines(PageText::decode(page)), TWfiTags::program(),
                           read);
    QCOMPARE(filled(read), values);
}

void tst_VersionPage::tagsFillOnlyWhatTheyName()
{
    // Two facts configured under one name both receive the value; a fact without a tag line
    // keeps what it held.
    TWfiTags tags;
    tags.VersionTag = QStringLiteral("v");
    tags.ProductNameTag = QStringLiteral("v");
    tags.AuthorTag = QStringLiteral("author");
    VersionPage::Values read;
    read.ProductAuthor = QStringLiteral("earlier");
    // The braced list is the line list itself and bypasses splitLines. Only the tag v occurs, so
    // ProductAuthor keeps the value set before the call.
    VersionPage::ParseTags({"<META HTTP-EQUIV=\"v\" CONTENT=\"7\">"}, tags, read);
    QCOMPARE(filled(read),
             QStringList({"ProductName=7", "ProductVersion=7", "ProductAuthor=earlier"}));
}

void tst_VersionPage::valuesDecodeWhole_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("values");

    // Both encodings of the same author name must decode to this one string.
    const QString eric = QStringLiteral("ProductAuthor=\u00c9ric Dupont");
    // The one character after "CONTENT=" is skipped whole, however many bytes it takes.
    QTest::newRow("unquoted value after a skipped character, UTF-8")
        << QByteArray("<META HTTP-EQUIV=\"author\" CONTENT=\xc3\x89ric Dupont\">")
        << QStringList{"ProductAuthor=ric Dupont"};
    // In Latin-1 the character takes one byte, and it is still skipped as one character.
    QTest::newRow("unquoted value after a skipped character, Latin-1")
        << QByteArray("<META HTTP-EQUIV=\"author\" CONTENT=\xc9ric Dupont\">")
        << QStringList{"ProductAuthor=ric Dupont"};
    // Quoted values are read whole whatever the encoding, so the first character is kept.
    QTest::newRow("quoted value, UTF-8")
        << QByteArray("<META HTTP-EQUIV=\"author\" CONTENT=\"\xc3\x89ric Dupont\">")
        << QStringList{eric};
    QTest::newRow("quoted value, Latin-1")
        << QByteArray("<META HTTP-EQUIV=\"author\" CONTENT=\"\xc9ric Dupont\">")
        << QStringList{eric};
    // Four UTF-8 bytes decode to a surrogate pair, and skipping one character skips both halves,
    // which leaves only x.
    QTest::newRow("skipped character beyond the basic plane")
        << QByteArray("<META HTTP-EQUIV=\"author\" CONTENT=\xf0\x9f\x98\x80x\">")
        << QStringList{"ProductAuthor=x"};
    // The two characters after HTTP-EQUIV are skipped whole too.
    QTest::newRow("name after a skipped two-byte character")
        << QByteArray("<META HTTP-EQUIV=\xc3\xa9"
                      "author\" CONTENT=\"Q\">")
        << QStringList{"ProductAuthor=Q"};
    // The length limit counts whole characters. 999 of these characters, 1998 UTF-16 units, are
    // still read.
    QTest::newRow("999 characters beyond the basic plane are read")
        << "<META HTTP-EQUIV=\"name\" CONTENT=\"" + QByteArray("\xf0\x9f\x98\x80").repeated(999) +
               "\">"
        << QStringList{"ProductName=" + QStringLiteral("\U0001F600").repeated(999)};
    QTest::newRow("1000 characters beyond the basic plane are too many")
        << "<META HTTP-EQUIV=\"name\" CONTENT=\"" + QByteArray("\xf0\x9f\x98\x80").repeated(1000) +
               "\">"
        << QStringList{};
}

void tst_VersionPage::valuesDecodeWhole()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, values);
    VersionPage::Values read;
    // Same chain as parseTags; only the data differs.
    VersionPage::ParseTags(VersionPage::splitLines(PageText::decode(page)), TWfiTags::program(),
                           read);
    QCOMPARE(filled(read), values);
}

void tst_VersionPage::valuesAreTextOfThePage()
{
    // Lines put together at random from the pieces a tag line is made of and characters of one,
    // two, three and four bytes: every name and value read is text of the line, whole
    // characters from start to end.
    const QStringList pieces{QStringLiteral("META HTTP-EQUIV"),
                             QStringLiteral("meta http-equiv"),
                             QStringLiteral("CONTENT="),
                             QStringLiteral("\""),
                             QStringLiteral("="),
                             QStringLiteral(" "),
                             QStringLiteral("author"),
                             QStringLiteral("\u00c9"),
                             QStringLiteral("\u20ac"),
                             QStringLiteral("\U0001F600"),
                             QStringLiteral("x")};
    const QStringList latin1Pieces{QStringLiteral("\u00c9"), QStringLiteral("\u00e9"),
                                   QStringLiteral("\u00fc")};
    // A fixed seed gives every run the same 5000 lines, so a failing line printed by QVERIFY2 can
    // be reproduced.
    QRandomGenerator random(20260412);
    for (int round = 0; round < 5000; ++round) {
        // Odd rounds encode the line as Latin-1 and even rounds as UTF-8, so each decoding path
        // gets half the lines.
        const bool latin1 = round % 2 == 1;
        QString line;
        // The upper bound of bounded is exclusive, so a line has 1 to 11 pieces.
        const int count = random.bounded(1, 12);
        for (int i = 0; i < count; ++i) {
            QString piece = pieces.at(random.bounded(int(pieces.size())));
            // A Latin-1 page holds no character beyond Latin-1.
            if (latin1 && piece.front().unicode() > 0xff)
                piece = latin1Pieces.at(random.bounded(int(latin1Pieces.size())));
            line += piece;
        }
        // toLatin1 loses nothing here, because every piece beyond Latin-1 was swapped out above.
        // Note that the high surrogate of the emoji is above 0xff too.
        const QByteArray bytes = latin1 ? line.toLatin1() : line.toUtf8();
        const QString text = PageText::decode(bytes);
        // The round trip must hold first. Otherwise the checks below would compare against
        // different text.
        QCOMPARE(text, line);
        const std::optional<VersionPage::TagLine> tag = VersionPage::readTagLine(text);
        // A line without a recognisable tag has nothing to check.
        if (!tag)
            continue;
        for (const QString& part : {tag->name, tag->value}) {
            // Each part must be a substring of the line, so nothing is invented or altered.
            QVERIFY2(text.contains(part), qPrintable(line));
            // No part may start with a low surrogate or end with a high one, so a skip or cut
            // never splits a pair.
            QVERIFY2(part.isEmpty() ||
                         (!part.front().isLowSurrogate() && !part.back().isHighSurrogate()),
                     qPrintable(line));
            // A replacement character would show that bytes were cut in the middle of a character
            // before decoding.
            QVERIFY2(!part.contains(QChar::ReplacementCharacter), qPrintable(line));
        }
    }
}

void tst_VersionPage::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: a conversion error

    // The only accepted form is month, day, comma, year. The month may be the full or three-letter
    // name in any case, and the day may have a leading zero. Every other form, and any impossible
    // calendar date, must throw.
    QTest::newRow("April 20, 2004") << "April 20, 2004" << QDate(2004, 4, 20);
    QTest::newRow("Apr 20, 2004") << "Apr 20, 2004" << QDate(2004, 4, 20);
    QTest::newRow("upper case") << "APRIL 20, 2004" << QDate(2004, 4, 20);
    QTest::newRow("April 5, 2004") << "April 5, 2004" << QDate(2004, 4, 5);
    QTest::newRow("April 05, 2004") << "April 05, 2004" << QDate(2004, 4, 5);
    QTest::newRow("December") << "December 31, 1999" << QDate(1999, 12, 31);
    QTest::newRow("leap day") << "Feb 29, 2004" << QDate(2004, 2, 29);
    QTest::newRow("no leap day") << "Feb 29, 2003" << QDate();
    QTest::newRow("April 31, 2004") << "April 31, 2004" << QDate();
    QTest::newRow("20 April 2004") << "20 April 2004" << QDate();
    QTest::newRow("no comma") << "April 20 2004" << QDate();
    QTest::newRow("blank after the year") << "April 20, 2004 " << QDate();
    QTest::newRow("unknown month") << "Avril 20, 2004" << QDate();
    QTest::newRow("day zero") << "April 00, 2004" << QDate();
}

void tst_VersionPage::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    if (date.isValid()) {
        // A valid date comes back as a double counting days from 30 December 1899. April 20, 2004
        // gives 38097.
        QCOMPARE(VersionPage::ParseDate(text, wfidDFSDate),
                 double(QDate(1899, 12, 30).daysTo(date)));
    } else {
        try {
            VersionPage::ParseDate(text, wfidDFSDate);
            QFAIL("no conversion error");
        } catch (const EConvertError& e) {
            // The conversion error must quote the text it rejected.
            QVERIFY(e.message().contains(text));
        }
    }
    // Without date parsing any text gives 0.
    QCOMPARE(VersionPage::ParseDate(text, wfidNone), 0.0);
}

void tst_VersionPage::downloadFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");

    QTest::newRow("path") << "http://h/dl/ksv1300.exe"
                          << "ksv1300.exe";
    QTest::newRow("no slash") << "ksv1300.exe"
                              << "ksv1300.exe";
    // Only the last slash counts. A query without a slash stays in the name, and a slash inside
    // the query cuts there.
    QTest::newRow("query stays") << "http://h/get.php?f=ksv.zip"
                                 << "get.php?f=ksv.zip";
    QTest::newRow("slash in the query") << "http://h/get?f=a/b.exe"
                                        << "b.exe";
    // A trailing slash gives the empty name.
    QTest::newRow("ends in slash") << "http://h/dl/"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
    // For a URL longer than the search window the row expects the 1000-character middle segment,
    // not the final b.
    QTest::newRow("slash beyond the window")
        << "a/" + QString(1000, u'x') + "/b" << QString(1000, u'x');
}

void tst_VersionPage::downloadFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(VersionPage::downloadFileName(url), name);
}

void tst_VersionPage::buildNumber_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("newer");

    // wfivBuildNumber compares dot-separated parts as integers against 1.2.00, so 1.10.0 beats
    // 1.2.00 because 10 > 2.
    QTest::newRow("1.2.01") << "1.2.01" << true;
    QTest::newRow("1.3") << "1.3" << true;
    QTest::newRow("1.10.0") << "1.10.0" << true;
    QTest::newRow("2") << "2" << true;
    // When the product has only two parts, its last part is compared again with the third current
    // part: 2 against 00, so 1.2 counts as newer.
    QTest::newRow("1.2 compares its 2 again") << "1.2" << true;
    // A blank before a part does not stop it from being read as a number.
    QTest::newRow("blank before a part") << "1.2. 01" << true;
    QTest::newRow("1.2.00") << "1.2.00" << false;
    QTest::newRow("1.2.00.5") << "1.2.00.5" << false;
    QTest::newRow("1.1.99") << "1.1.99" << false;
    QTest::newRow("1.2.0a") << "1.2.0a" << false;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("empty") << "" << false;
    // 99999999999 does not fit in 32 bits and counts as 0, so the version reads as 1.2.0 and is
    // not newer.
    QTest::newRow("part beyond 32 bits counts 0") << "1.2.99999999999" << false;
    QTest::newRow("negative part") << "1.2.-1" << false;
}

void tst_VersionPage::buildNumber()
{
    QFETCH(QString, product);
    QFETCH(bool, newer);
    QCOMPARE(VersionPage::IsNewVersion(QStringLiteral("1.2.00"), product, wfivBuildNumber), newer);
}

void tst_VersionPage::simpleString_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("newer");

    // wfivSimpleString compares as text. 1.10.0 is older because 1 < 2 at the third character.
    QTest::newRow("1.2.01") << "1.2.01" << true;
    QTest::newRow("1.10.0") << "1.10.0" << false;
    QTest::newRow("same") << "1.2.00" << false;
    // With the same start, the longer string is newer, so 1.2.00a wins and the shorter 1.2.0 does
    // not.
    QTest::newRow("longer with the same start") << "1.2.00a" << true;
    QTest::newRow("proper beginning") << "1.2.0" << false;
    QTest::newRow("empty") << "" << false;
    // The Latin-1 é (0xE9) compares above '0', so the product string is newer.
    QTest::newRow("8-bit code above ASCII") << QString::fromLatin1("1.2.0\xe9") << true;
}

void tst_VersionPage::simpleString()
{
    QFETCH(QString, product);
    QFETCH(bool, newer);
    QCOMPARE(VersionPage::IsNewVersion(QStringLiteral("1.2.00"), product, wfivSimpleString), newer);
}

QTEST_GUILESS_MAIN(tst_VersionPage)
#include "tst_VersionPage.moc"
