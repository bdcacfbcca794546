#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// What the HTTP client (HttpCli) needs of the network: one GET at a time, with its events. The
// network code over Qt Network is the module kestrava_network, loaded the first time a request
// is sent, so that the program starts without Qt Network and the libraries under it.

// One GET as it travels. Its signals come as Qt Network gives them, directly, so that the client
// sees each event before the call that caused it returns (abort() finishes the transfer).
class HttpTransfer : public QObject
{
    Q_OBJECT

public:
    // How a transfer ended, as the client reports it.
    enum class Failure
    {
        None,   // a whole response
        Status, // a whole response with an error status
        HostNotFound,
        ConnectionRefused,
        ConnectionClosed,
        TimedOut,
        Canceled,
        SecureChannel,
        UnknownScheme,
        Proxy,
        Other
    };

    using QObject::QObject;

    // The response's status; 0 before its header came (or when none came).
    virtual int status() const = 0;
    virtual QString reasonPhrase() const = 0;
    // Whether the response names a place to relocate to, and that place as sent.
    virtual bool hasRelocationTarget() const = 0;
    virtual QUrl relocationTarget() const = 0;
    virtual QByteArray contentType() const = 0;
    // The body size the header announced; -1 when it announced none.
    virtual qint64 announcedLength() const = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual void discard() = 0; // drops whatever body is waiting
    virtual bool isFinished() const = 0;
    // Ends the transfer; finished() comes before this returns.
    virtual void abort() = 0;
    virtual Failure failure() const = 0;
    virtual QString errorString() const = 0;
    virtual QUrl url() const = 0;

signals:
    void metaDataChanged();
    void readyRead();
    void finished();
    void encrypted();
};

// Starts transfers: no cookies, no cache, relocations left to the client, HTTP/1.1, no
// compressed bodies (the body is counted as it travels).
class HttpNetwork : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // An HTTP proxy for the next transfers; an empty host: none.
    virtual void setProxy(const QString& host, quint16 port) = 0;
    // A new GET; the network stops reading ahead once readBufferSize bytes wait for read().
    // Owned by the caller.
    virtual HttpTransfer* get(const QUrl& url, qint64 readBufferSize) = 0;
};

// The network module's one entry.
using HttpNetworkFactory = HttpNetwork* (*)(QObject* parent);
