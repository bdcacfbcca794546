#include "update/PageText.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the five codes it leaves open stay as they are.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        *out++ = code >= 0x80 && code < 0xA0 ? QChar(windows1252High[code - 0x80]) : QChar(code);
    }
    return text;
}

// The names under which pages declare Latin-1 or ASCII. Browsers read all of them as
// Windows-1252, which agrees with both wherever they define a character; so does this.
bool namesWindows1252(QByteArrayView name)
{
    static constexpr QByteArrayView names[] = {
        "windows-1252", "x-cp1252",      "cp1252",          "iso-8859-1",  "iso8859-1",
        "iso88591",     "iso_8859-1",    "iso_8859-1:1987", "iso-ir-100",  "latin1",
        "l1",           "cp819",         "ibm819",          "csisolatin1", "us-ascii",
        "ascii",        "ansi_x3.4-1968"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

QByteArray asciiLower(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A form with 16 or 32 bits to a character, which a body scanned as ASCII cannot be in.
bool isWideForm(const QByteArray& name)
{
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForName(name.constData());
    return encoding && *encoding != QStringConverter::Utf8 &&
           *encoding != QStringConverter::Latin1 && *encoding != QStringConverter::System;
}

// The body decoded by the named character set; nothing when the name is empty or names no
// character set known here.
std::optional<QString> decodeAs(const QByteArray& charset, QByteArrayView body)
{
    const QByteArray name = asciiLower(charset.trimmed());
    if (name.isEmpty())
        return std::nullopt;
    if (namesWindows1252(name))
        return fromWindows1252(body);
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(body));
}

QString upToNul(QString text)
{
    if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0)
        text.truncate(nul);
    return text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

} // namespace

namespace PageText {

QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals < 0 || asciiLower(part.left(equals).trimmed()) != "charset")
            continue;
        QByteArray value = part.mid(equals + 1).trimmed();
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

QByteArray metaCharset(QByteArrayView body)
{
    const QByteArray text = asciiLower(body);
    for (qsizetype start = text.indexOf("<meta"); start >= 0;
         start = text.indexOf("<meta", start + 1)) {
        qsizetype end = text.indexOf('>', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView element = QByteArrayView(text).sliced(start, end - start);
        for (qsizetype at = element.indexOf("charset"); at >= 0;
             at = element.indexOf("charset", at + 1)) {
            qsizetype i = at + 7;
            while (i < element.size() && isBlank(element[i]))
                ++i;
            if (i == element.size() || element[i] != '=')
                continue;
            ++i;
            while (i < element.size() &&
                   (isBlank(element[i]) || element[i] == '"' || element[i] == '\''))
                ++i;
            const qsizetype nameStart = i;
            while (i < element.size() && isNameCharacter(element[i]))
                ++i;
            if (i > nameStart)
                return element.sliced(nameStart, i - nameStart).toByteArray();
        }
    }
    return {};
}

QString decode(const QByteArray& body, const QByteArray& contentType)
{
    static const std::pair<QByteArrayView, QByteArray> marks[] = {
        {"\xEF\xBB\xBF", "utf-8"}, {"\xFF\xFE", "utf-16le"}, {"\xFE\xFF", "utf-16be"}};
    for (const auto& [mark, charset] : marks) {
        if (body.startsWith(mark))
            return upToNul(decodeAs(charset, QByteArrayView(body).sliced(mark.size())).value());
    }
    if (std::optional<QString> text = decodeAs(charsetOf(contentType), body))
        return upToNul(*text);

    // Every way below reads the body as ASCII first, so a NUL byte ends it.
    const qsizetype nul = body.indexOf('\0');
    const QByteArrayView bytes = QByteArrayView(body).first(nul < 0 ? body.size() : nul);
    QByteArray declared = metaCharset(bytes);
    if (isWideForm(declared))
        declared = "utf-8"; // a body that reads as ASCII is not in the form it names
    if (std::optional<QString> text = decodeAs(declared, bytes))
        return *text;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

} // namespace PageText
