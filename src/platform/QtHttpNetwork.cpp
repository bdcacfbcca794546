/*
 * Implements HttpNetwork and HttpTransfer on QNetworkAccessManager. QtHttpNetwork owns one manager
 * that keeps no cookies or cache and leaves redirects to the caller. Its get builds an HTTP/1.1
 * request, starts it, and wraps the reply in a QtHttpTransfer. The transfer re-emits the reply's
 * progress signals as its own and answers status, header and body queries from the reply. Its
 * failure() folds Qt's error codes into the smaller Failure set.
 */
#include "platform/QtHttpNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Errors that QNetworkAccessManager raises for a whole response with an error status.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // This relies on the layout of the NetworkError enum, where the content codes and the server
    // codes each form one contiguous range. So a 404 (ContentNotFoundError) and a 503
    // (ServiceUnavailableError) both count.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

class QtHttpTransfer : public HttpTransfer
{
public:
    // Both the reply and this stay with the manager, which takes whatever is left when it goes.
    explicit QtHttpTransfer(QNetworkReply* reply) : HttpTransfer(reply->manager()), m_reply(reply)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::metaDataChanged);
        connect(reply, &QNetworkReply::readyRead, this, &HttpTransfer::readyRead);
        connect(reply, &QNetworkReply::finished, this, &HttpTransfer::finished);
        connect(reply, &QNetworkReply::encrypted, this, &HttpTransfer::encrypted);
    }

    int status() const override
    {
        // toInt gives 0 when the attribute is not set, as before the headers arrive or when no
        // HTTP response came at all.
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    QString reasonPhrase() const override
    {
        return m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }
    bool hasRelocationTarget() const override
    {
        return m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    }
    QUrl relocationTarget() const override
    {
        return m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    }
    QByteArray contentType() const override { return m_reply->rawHeader("Content-Type"); }
    qint64 announcedLength() const override
    {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // -1 means there was no Content-Length header, because 0 is a real length for an empty
        // body.
        return length.isValid() ? length.toLongLong() : -1;
    }
    QByteArray read(qint64 maxSize) override { return m_reply->read(maxSize); }
    void discard() override { m_reply->readAll(); }
    bool isFinished() const override { return m_reply->isFinished(); }
    void abort() override { m_reply->abort(); }
    QString errorString() const override { return m_reply->errorString(); }
    QUrl url() const override { return m_reply->url(); }

    Failure failure() const override
    {
        const QNetworkReply::NetworkError error = m_reply->error();
        if (error == QNetworkReply::NoError)
            return Failure::None;
        // Status errors are tested first, so every HTTP error status reports as Status whatever
        // its code. Only the remaining transport codes are mapped one by one.
        if (isStatusError(error))
            return Failure::Status;
        switch (error) {
        case QNetworkReply::HostNotFoundError:
            return Failure::HostNotFound;
        case QNetworkReply::ConnectionRefusedError:
            return Failure::ConnectionRefused;
        case QNetworkReply::RemoteHostClosedError:
            return Failure::ConnectionClosed;
        case QNetworkReply::TimeoutError:
            return Failure::TimedOut;
        case QNetworkReply::OperationCanceledError:
            return Failure::Canceled;
        case QNetworkReply::SslHandshakeFailedError:
            return Failure::SecureChannel;
        case QNetworkReply::ProtocolUnknownError:
            return Failure::UnknownScheme;
        default:
            break;
        }
        // Proxy codes are another contiguous range, so any of them, a proxy that asks for
        // authentication included, becomes Proxy.
        if (error >= QNetworkReply::ProxyConnectionRefusedError &&
            error <= QNetworkReply::UnknownProxyError)
            return Failure::Proxy;
        return Failure::Other;
    }

    // The QPointer turns null once the reply has been deleted elsewhere, for example with its
    // manager, and deleting null then does nothing.
    ~QtHttpTransfer() override { delete m_reply.data(); }

private:
    QPointer<QNetworkReply> m_reply;
};

class QtHttpNetwork : public HttpNetwork
{
public:
    explicit QtHttpNetwork(QObject* parent)
        : HttpNetwork(parent), m_nam(new QNetworkAccessManager(this))
    {
        // No cookies are kept or sent, and nothing is cached.
        m_nam->setCookieJar(nullptr);
        m_nam->setCache(nullptr);
        // Relocations are followed by the client, so that their limit and scheme rule hold
        // whatever the manager would do (it also sent a relocated request twice on a kept-alive
        // connection).
        m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    void setProxy(const QString& host, quint16 port) override
    {
        // An empty host sets NoProxy, so no proxy at all is used rather than the application
        // default. Any other host becomes an HTTP proxy on the given port.
        if (host.isEmpty())
            m_nam->setProxy(QNetworkProxy::NoProxy);
        else
            m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
    }

    HttpTransfer* get(const QUrl& url, qint64 readBufferSize) override
    {
        QNetworkRequest request(url);
        // HTTP/2 is turned off, and caching, cookie loading and saving, and reuse of earlier
        // credentials are set to manual, so the manager does none of them for this request.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute,
                             QNetworkRequest::Manual);
        // The body is counted as it travels; a compressed one would not match its announced
        // length.
        request.setRawHeader("Accept-Encoding", "identity");
        QNetworkReply* reply = m_nam->get(request);
        // Caps how much the reply buffers. Once the cap is reached, the manager stops reading the
        // socket until read() or discard() drains the buffer; 0 means no cap.
        reply->setReadBufferSize(readBufferSize);
        // The transfer is made right after get, so its connections exist before the event loop can
        // deliver any signal from the reply.
        return new QtHttpTransfer(reply);
    }

private:
    QNetworkAccessManager* m_nam;
};

} // namespace

HttpNetwork* kestravaNewHttpNetwork(QObject* parent)
{
    return new QtHttpNetwork(parent);
}
