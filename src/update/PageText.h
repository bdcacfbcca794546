#pragma once

#include <QByteArray>
#include <QString>

// How a fetched body becomes text: the version page and the text read-me are decoded whole
// before anything reads them, so that no value can start or end inside a character.
namespace PageText {

// The body decoded by the character set that the response's Content-Type names, else by the
// one a META element of the body names; without either, as UTF-8 when the body is valid UTF-8
// and as Windows-1252 otherwise. A byte-order mark decides before all of them. A NUL ends the
// text.
QString decode(const QByteArray& body, const QByteArray& contentType = QByteArray());

// The character set a Content-Type value names ("text/html; charset=utf-8"); empty when none.
QByteArray charsetOf(const QByteArray& contentType);

// The character set the first META element of a body that names one names, as
// <meta charset="..."> or in the CONTENT of an HTTP-EQUIV Content-Type; empty when none does.
QByteArray metaCharset(QByteArrayView body);

} // namespace PageText
