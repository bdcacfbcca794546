/*
 * Drives one HTTP GET at a time over a transfer object made by a network factory, which is loaded
 * from a module with the first request. getAsync resets the request's state, checks the address
 * and proxy, arms the timers and calls send. The transfer's signals then feed onMetaData,
 * onReadyRead and onFinished, which either follow a relocation through relocate and send, or end
 * through complete. Every ending a timer, limit, check or abort decides goes through fail, which
 * records it before calling complete; complete clears m_busy and emits OnRequestDone. m_serial
 * lets queued failures and read loops tell a stale request from the current one.
 */
#include "platform/HttpCli.h"

#include "platform/Exceptions.h"
#include "platform/HttpTransport.h"
#include "platform/ModuleLoader.h"

#include <QIODevice>

#include <utility>

namespace {

// Whole mebibytes print as such, anything else in bytes: 2097152 gives "2 MiB", 1500000 gives
// "1500000 bytes".
QString sizeText(qint64 bytes)
{
    constexpr qint64 mib = 1024 * 1024;
    if (bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// One loader for the process, made on first call; the module itself is asked for only in getAsync,
// when no network exists yet.
ModuleLoader& networkModule()
{
    static ModuleLoader module(QStringLiteral(KESTRAVA_NETWORK_MODULE),
                               QByteArrayLiteral("kestravaNewHttpNetwork"));
    return module;
}

} // namespace

void HttpCli::setNetworkBuiltIn(HttpNetworkFactory factory)
{
    networkModule().setBuiltIn(factory);
}

void HttpCli::setNetworkFolders(const QStringList& folders)
{
    networkModule().setFolders(folders);
}

QString HttpCli::networkModuleFileName()
{
    return networkModule().fileName();
}

// Whole seconds print as seconds: 1000 gives "1 second", 30000 gives "30 seconds", 250 gives "250
// ms", and 0 gives "0 seconds".
QString HttpCli::durationText(int ms)
{
    if (ms % 1000 == 0)
        return ms == 1000 ? QStringLiteral("1 second")
                          : QStringLiteral("%1 seconds").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

HttpCli::HttpCli(QObject* parent) : QObject(parent)
{
    // The idle timer is restarted by touch on each sign of life; the total and deadline timers run
    // once per request.
    m_idleTimer.setSingleShot(true);
    m_totalTimer.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    // The deadline may be shared by a run of requests, so it is kept to the millisecond rather
    // than left to coarse timer slack.
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        fail(TimedOut, statusTimedOut,
             QStringLiteral("Timed out: nothing received from %1 for %2")
                 .arg(hostText(), durationText(m_idleTimeout)));
    });
    connect(&m_totalTimer, &QTimer::timeout, this, [this] {
        fail(TimedOut, statusTimedOut,
             QStringLiteral("Timed out: the request to %1 did not end within %2")
                 .arg(hostText(), durationText(m_totalTimeout)));
    });
    connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
        // Passed from now on, also should the timer have fired a little early.
        m_deadline = QDeadlineTimer(0);
        fail(TimedOut, statusTimedOut, m_deadlineReason);
    });
}

HttpCli::~HttpCli()
{
    // m_reply is cleared and its signals cut before abort, so the abort's finished signal cannot
    // reach onFinished while the client is being destroyed.
    if (HttpTransfer* reply = std::exchange(m_reply, nullptr)) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
    }
}

void HttpCli::getAsync()
{
    if (m_busy)
        throw EHttpException(QStringLiteral("A request is already running"));

    // A new serial makes failLater callbacks and read loops left from the previous request see
    // that they are stale.
    ++m_serial;
    m_busy = true;
    m_failed = false;
    m_failure = {};
    m_status = 0;
    m_reason.clear();
    m_announced = -1;
    m_received = 0;
    m_contentType.clear();
    m_relocations = 0;
    m_currentUrl = QUrl(m_url);

    const QString scheme = m_currentUrl.scheme();
    if (!m_currentUrl.isValid() || m_currentUrl.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        failLater(InvalidRequest, statusInvalid,
                  QStringLiteral("Not an http or https address: \"%1\"").arg(m_url));
        return;
    }
    quint16 proxyPort = 0;
    if (!m_proxy.isEmpty()) {
        bool ok = false;
        const int port = m_proxyPort.toInt(&ok);
        // The port is checked only when a proxy host is set: "8080" passes, while "0", "70000" or
        // "abc" end the request as invalid.
        if (!ok || port < 1 || port > 65535) {
            failLater(InvalidRequest, statusInvalid,
                      QStringLiteral("Invalid proxy port \"%1\"").arg(m_proxyPort));
            return;
        }
        proxyPort = quint16(port);
    }
    if (!m_network) {
        // The network code is loaded with the first request.
        QString error;
        const auto factory = networkModule().entry<HttpNetworkFactory>(&error);
        if (!factory) {
            failLater(NetworkFailed, statusFailed,
                      networkModule().missingText(QStringLiteral("No request can be sent"), error));
            return;
        }
        m_network = factory(this);
    }
    m_network->setProxy(m_proxy, proxyPort);

    // A deadline already passed ends the request without sending; otherwise the deadline timer
    // runs for the time left, so a request started 5 s before it gets 5 s.
    if (!m_deadline.isForever()) {
        const qint64 left = m_deadline.remainingTime();
        if (left <= 0) {
            failLater(TimedOut, statusTimedOut, m_deadlineReason);
            return;
        }
        m_deadlineTimer.start(std::chrono::milliseconds(left));
    }
    if (m_totalTimeout > 0)
        m_totalTimer.start(m_totalTimeout);
    send();
}

void HttpCli::setDeadline(QDeadlineTimer deadline, const QString& reason)
{
    m_deadline = deadline;
    m_deadlineReason = reason;
}

void HttpCli::send()
{
    // Reset for each hop, because relocate sends again and the earlier response's headers must not
    // carry over.
    m_announced = -1;
    m_contentType.clear();
    m_relocating = false;
    // The network thread stops reading ahead once this much waits for us, so that a large body
    // never piles up in memory while its pieces are written out.
    m_reply = m_network->get(m_currentUrl, readBufferSize);
    connect(m_reply, &HttpTransfer::metaDataChanged, this, &HttpCli::onMetaData);
    connect(m_reply, &HttpTransfer::readyRead, this, &HttpCli::onReadyRead);
    connect(m_reply, &HttpTransfer::finished, this, &HttpCli::onFinished);
    connect(m_reply, &HttpTransfer::encrypted, this, &HttpCli::touch);
    touch();
}

void HttpCli::abort()
{
    if (!m_busy)
        return;
    fail(Aborted, statusAborted, QStringLiteral("Request aborted"));
}

void HttpCli::touch()
{
    if (m_idleTimeout > 0 && m_busy)
        m_idleTimer.start(m_idleTimeout);
}

QString HttpCli::hostText() const
{
    const int port = m_currentUrl.port();
    return port < 0 ? m_currentUrl.host()
                    : QStringLiteral("%1:%2").arg(m_currentUrl.host()).arg(port);
}

void HttpCli::onMetaData()
{
    touch();
    const int status = m_reply->status();
    // Only a relocating status that has a target counts; a 302 without a target is taken as the
    // final response, and its body is kept.
    m_relocating =
        (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
        m_reply->hasRelocationTarget();
    if (m_relocating)
        return; // its body is dropped
    m_contentType = m_reply->contentType();
    m_announced = m_reply->announcedLength();
    // An announced length over the limit ends the request before any body is read: a limit of
    // 1048576 with 2097152 announced fails with "larger than 1 MiB".
    if (m_maxBodySize > 0 && m_announced > m_maxBodySize) {
        fail(BodyTooLarge, statusFailed,
             QStringLiteral("The response from %1 is larger than %2")
                 .arg(hostText(), sizeText(m_maxBodySize)));
    }
}

void HttpCli::onReadyRead()
{
    touch();
    if (m_relocating) {
        m_reply->discard();
        return;
    }
    // OnDocData handlers may abort or start the next request, so the loop stops once the reply is
    // gone, the serial has moved on, or a failure was recorded.
    const quint64 serial = m_serial;
    while (m_reply && serial == m_serial && !m_failed) {
        const QByteArray piece = m_reply->read(64 * 1024);
        if (piece.isEmpty())
            return;
        // The limit is checked before writing, so no piece that would cross maxBodySize is written
        // or counted.
        if (m_maxBodySize > 0 && m_received + piece.size() > m_maxBodySize) {
            fail(BodyTooLarge, statusFailed,
                 QStringLiteral("The response from %1 is larger than %2")
                     .arg(hostText(), sizeText(m_maxBodySize)));
            return;
        }
        if (m_stream && m_stream->write(piece) != piece.size()) {
            fail(StreamFailed, statusFailed,
                 QStringLiteral("The received data could not be written: %1")
                     .arg(m_stream->errorString()));
            return;
        }
        m_received += piece.size();
        emit OnDocData(piece); // may abort, or even start the next request
    }
}

void HttpCli::onFinished()
{
    // Data that came with the end is handled like any other piece.
    onReadyRead();
    // A read above may have failed and completed the request, or the reply may still be running,
    // and then there is nothing more to do here.
    if (!m_reply || !m_reply->isFinished())
        return;
    if (m_relocating)
        relocate();
    else
        complete();
}

void HttpCli::relocate()
{
    const QUrl target = m_currentUrl.resolved(m_reply->relocationTarget());
    ++m_relocations;
    // The count runs across all hops of the request: with a maximum of 10, the eleventh relocation
    // fails.
    if (m_relocations > m_maxRelocations) {
        fail(TooManyRelocations, statusFailed,
             QStringLiteral("More than %1 relocations, the last to %2")
                 .arg(m_maxRelocations)
                 .arg(target.toString()));
        return;
    }
    const QString scheme = target.scheme();
    // The downgrade from https to http is refused before the general address check, so it reports
    // InsecureRelocation.
    if (m_currentUrl.scheme() == QLatin1String("https") && scheme == QLatin1String("http")) {
        fail(InsecureRelocation, statusFailed,
             QStringLiteral("Refused relocation from a secure address to %1")
                 .arg(target.toString()));
        return;
    }
    if (!target.isValid() || target.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(InvalidRequest, statusFailed,
             QStringLiteral("Refused relocation to \"%1\"").arg(target.toString()));
        return;
    }
    // The old reply is deleted later because this runs from within its finished signal. The total
    // and deadline timers keep running across the hop.
    HttpTransfer* done = std::exchange(m_reply, nullptr);
    disconnect(done, nullptr, this, nullptr);
    done->deleteLater();
    m_currentUrl = target;
    send();
}

void HttpCli::fail(Error error, int status, const QString& reason)
{
    // Only the first failure of a running request counts; a timer that fires after an abort, for
    // example, is ignored.
    if (!m_busy || m_failed)
        return;
    m_failed = true;
    m_failure = {error, status, reason};
    // complete is called directly as well; its m_busy check makes whichever call comes second do
    // nothing.
    if (m_reply && !m_reply->isFinished())
        m_reply->abort(); // finishes the reply, which completes the request
    complete();
}

void HttpCli::failLater(Error error, int status, const QString& reason)
{
    // Even a request refused at once ends through the event loop, so that whoever waits for
    // OnRequestDone is in place when it comes.
    const quint64 serial = m_serial;
    // The serial captured here lets a queued failure of a request that has since been replaced do
    // nothing.
    QTimer::singleShot(0, this, [this, serial, error, status, reason] {
        if (serial == m_serial)
            fail(error, status, reason);
    });
}

HttpCli::Failure HttpCli::outcomeOf(HttpTransfer* reply) const
{
    using Ended = HttpTransfer::Failure;
    const Ended error = reply->failure();
    const int status = reply->status();
    const bool responded = status != 0;

    // Checked first, so a short body outranks the status: with 1000 bytes announced and 600
    // received, the request ends as BodyCut even when the transfer reported no error.
    if (responded && m_announced >= 0 && m_received < m_announced) {
        return {BodyCut, statusFailed,
                QStringLiteral("The connection to %1 closed after %2 of %3 bytes")
                    .arg(hostText())
                    .arg(m_received)
                    .arg(m_announced)};
    }
    // Any status with a whole response, 404 included, ends as NoError; with no reason phrase the
    // reason becomes "HTTP status 404".
    if (responded && (error == Ended::None || error == Ended::Status)) {
        QString reason = reply->reasonPhrase();
        if (reason.isEmpty())
            reason = QStringLiteral("HTTP status %1").arg(status);
        return {NoError, status, reason};
    }

    const QString host = hostText();
    switch (error) {
    case Ended::HostNotFound:
        return {HostNotFound, statusFailed, QStringLiteral("Host not found: %1").arg(host)};
    case Ended::ConnectionRefused:
        return {ConnectionRefused, statusFailed,
                QStringLiteral("Connection refused by %1").arg(host)};
    case Ended::ConnectionClosed:
        return {ConnectionClosed, statusFailed,
                QStringLiteral("The connection to %1 closed before the response was complete")
                    .arg(host)};
    case Ended::TimedOut:
        return {TimedOut, statusTimedOut, QStringLiteral("Timed out connecting to %1").arg(host)};
    case Ended::Canceled:
        return {Aborted, statusAborted, QStringLiteral("Request aborted")};
    case Ended::SecureChannel:
        return {
            SecureChannelFailed, statusFailed,
            QStringLiteral("Secure connection to %1 failed: %2").arg(host, reply->errorString())};
    case Ended::UnknownScheme:
        return {
            InvalidRequest, statusInvalid,
            QStringLiteral("Not an http or https address: \"%1\"").arg(reply->url().toString())};
    case Ended::Proxy:
        return {ProxyFailed, statusFailed,
                QStringLiteral("Proxy %1:%2 failed: %3")
                    .arg(m_proxy, m_proxyPort, reply->errorString())};
    default:
        break;
    }
    return {NetworkFailed, statusFailed,
            QStringLiteral("Request to %1 failed: %2").arg(host, reply->errorString())};
}

void HttpCli::complete()
{
    if (!m_busy)
        return;
    // All three timers stop, so none of them fires into the next request.
    HttpTransfer* reply = std::exchange(m_reply, nullptr);
    m_idleTimer.stop();
    m_totalTimer.stop();
    m_deadlineTimer.stop();
    Failure outcome = m_failure;
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        // A failure this client decided outranks whatever the reply itself reports.
        if (!m_failed)
            outcome = outcomeOf(reply);
        reply->deleteLater();
    }
    m_status = outcome.status;
    m_reason = outcome.reason;
    // m_busy is cleared before the signal, so a handler of OnRequestDone can start the next
    // request.
    m_busy = false;
    emit OnRequestDone(httpGET, outcome.error);
}
