// The settings file on any bytes: the bytes become a file in a temporary folder, then reads,
// writes and saves follow in the order the input says, each save followed by a fresh read of
// the file. A written value reads back as written (less the blanks around it and its line
// breaks, cut to the longest value), before and after the save, and every line no write touched
// keeps its bytes.

#include "FuzzInput.h"

#include "platform/Exceptions.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString fileName = QStringLiteral("kestrava.ini");

// The names the program uses, in other spellings too, and a few that only a file could hold.
const char* const sectionNames[] = {"LastValues",    "GeneralValues", "lastvalues",
                                    "GENERALVALUES", "Other",         "\xC3\x84nderungen"};
const char* const keyNames[] = {"Amount1",  "Rate1",   "NumPayments2", "Frequency2",
                                "FirstRun", "amount1", "RATE1",        "Notiz \xC3\xA4"};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

// A name the program could choose: not empty, one line, no "[", "]" or "=", no blanks around it,
// not starting a comment.
QString takeName(FuzzInput& in, const char* const* names, std::size_t count)
{
    const std::uint8_t pick = in.takeByte();
    if (pick < 0xF0)
        return QString::fromUtf8(names[pick % count]);
    QString name = QString::fromUtf8(in.takeField(40));
    name.remove(QRegularExpression(QStringLiteral("[\\r\\n\\[\\]=]")));
    while (!name.isEmpty() && isBlank(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && isBlank(name.back()))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(u';'))
        return QString::fromUtf8(names[0]);
    return name;
}

// What reading gives for a written value.
QString readBack(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isBlank(value.at(begin)))
        ++begin;
    while (end > begin && isBlank(value.at(end - 1)))
        --end;
    value = value.mid(begin, end - begin);
    if (value.size() > ProfileFile::maxValueLength) {
        qsizetype length = ProfileFile::maxValueLength;
        if (value.at(length - 1).isHighSurrogate())
            --length;
        value.truncate(length);
    }
    return value;
}

struct Written
{
    QString section;
    QString key;
    QString value;
};

using Model = QMap<std::pair<QString, QString>, Written>;

// Every spelling of a section or key name that a write used: a line a write added starts with
// one of them.
struct Spellings
{
    QSet<QByteArray> headers;
    QSet<QByteArray> keys;
};

void checkReads(const ProfileFile& file, const Model& model, const char* when)
{
    for (const Written& w : model) {
        const auto value = file.readValue(w.section, w.key);
        const QString expected = readBack(w.value);
        FUZZ_CHECK(value && *value == expected,
                   QStringLiteral("%1: [%2] %3 reads %4, written %5")
                       .arg(QLatin1String(when), visible(w.section), visible(w.key),
                            value ? visible(*value) : QStringLiteral("nothing"),
                            visible(expected)));
    }
}

struct Line
{
    QByteArray text;
    QByteArray end;
};

QList<Line> linesOf(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        if (newline < 0) {
            lines.append({data.mid(start), QByteArray()});
            break;
        }
        const bool crlf = newline > start && data.at(newline - 1) == '\r';
        lines.append({data.mid(start, newline - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

// The saved file holds the original lines in their order, each with its bytes, except that a
// written key's line has a new value after its "=" and that a last line without a line end may
// have gained one; between them stand only the headers and key lines the writes added.
void checkUntouched(const QByteArray& original, const QByteArray& saved, const Spellings& names)
{
    FUZZ_CHECK(original.startsWith("\xEF\xBB\xBF") == saved.startsWith("\xEF\xBB\xBF"),
               QStringLiteral("the byte-order mark changed"));
    const QList<Line> before = linesOf(original);
    const QList<Line> after = linesOf(saved);
    qsizetype next = 0;
    for (const Line& line : after) {
        if (next < before.size()) {
            const Line& old = before.at(next);
            // A last line without a line end gains the file's one when a line follows; a CR at
            // its end then reads as part of a CR LF.
            const bool lastWithoutEnd = old.end.isEmpty() && next == before.size() - 1;
            const QByteArray whole = line.text + line.end;
            const qsizetype equals = old.text.indexOf('=');
            const bool kept =
                (line.text == old.text && line.end == old.end) ||
                (lastWithoutEnd && (whole == old.text + "\n" || whole == old.text + "\r\n")) ||
                (equals >= 0 && line.text.left(equals + 1) == old.text.left(equals + 1) &&
                 (line.end == old.end || lastWithoutEnd));
            if (kept) {
                ++next;
                continue;
            }
        }
        const qsizetype equals = line.text.indexOf('=');
        const bool added = names.headers.contains(line.text) ||
                           (equals > 0 && names.keys.contains(line.text.left(equals)));
        FUZZ_CHECK(added && !line.end.isEmpty(),
                   QStringLiteral("line %1 of the saved file is neither kept nor added")
                       .arg(visible(QString::fromLatin1(line.text))));
    }
    FUZZ_CHECK(next == before.size(),
               QStringLiteral("line %1 of the file was lost: %2")
                   .arg(next + 1)
                   .arg(visible(QString::fromLatin1(before.value(next).text))));
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid(), folder.errorString());
    const QString path = QDir(folder.path()).filePath(fileName);

    FuzzInput in(data, size);
    const QByteArray original = in.takeBytes(in.take<std::uint16_t>() % 8192);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        FUZZ_CHECK(file.write(original) == original.size(), path);
    }

    auto profile = std::make_unique<ProfileFile>(folder.path(), fileName);
    FUZZ_CHECK(profile->readError().isEmpty(), profile->readError());
    Model model;
    Spellings names;
    for (int step = 0; step < 64 && !in.atEnd(); ++step) {
        const std::uint8_t op = in.takeByte() % 8;
        if (op < 5) {
            const QString section = takeName(in, sectionNames, std::size(sectionNames));
            const QString key = takeName(in, keyNames, std::size(keyNames));
            const QString value = QString::fromUtf8(in.takeField(op == 4 ? 3000 : 64));
            profile->writeString(section, key, value);
            model[{section.toCaseFolded(), key.toCaseFolded()}] = {section, key, value};
            names.headers.insert('[' + section.toUtf8() + ']');
            names.keys.insert(key.toUtf8());
        } else if (op < 7) {
            const QString section = takeName(in, sectionNames, std::size(sectionNames));
            const QString key = takeName(in, keyNames, std::size(keyNames));
            // Any value at all, and the same with the default
            const auto value = profile->readValue(section, key);
            FUZZ_CHECK(profile->readString(section, key, QStringLiteral("x")) ==
                           value.value_or(QStringLiteral("x")),
                       visible(key));
            FUZZ_CHECK(!value || value->size() <= ProfileFile::maxValueLength, visible(key));
        } else {
            checkReads(*profile, model, "before the save");
            profile->save();
            checkUntouched(original, contentsOf(path), names);
            profile = std::make_unique<ProfileFile>(folder.path(), fileName);
            checkReads(*profile, model, "after the save");
        }
    }
    checkReads(*profile, model, "at the end");
    return 0;
}
