#include "platform/DesktopOpener.h"

#include <QDesktopServices>
#include <QList>
#include <QProcess>
#include <QStandardPaths>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define KESTRAVA_OPENER_PROGRAM "xdg-open"
#endif

namespace DesktopOpener {

namespace {

#ifdef KESTRAVA_OPENER_PROGRAM

// The openers still running. Never destroyed: one still running when the program ends stays
// in it, and with it its QProcess, which the program gives up on purpose rather than kill.
QList<QProcess*>& runningOpeners()
{
    static auto* running = new QList<QProcess*>;
    return *running;
}

void startOpener(const QString& program, const QUrl& url, const std::function<void()>& onFailure)
{
    // Without a parent, and deleted only once it has finished: a QProcess that is destroyed
    // kills its child, and an opener still running when the program ends must live on.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // No pipes to this program, so the opener outlives it without losing its output channels.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFailure](int exitCode, QProcess::ExitStatus status) {
                         runningOpeners().removeOne(process);
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && onFailure)
                             onFailure();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, onFailure](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return; // finished() follows
                         runningOpeners().removeOne(process);
                         process->deleteLater();
                         if (onFailure)
                             onFailure();
                     });
    runningOpeners().append(process);
    process->start();
}

#endif

} // namespace

bool open(const QUrl& url, const std::function<void()>& onFailure)
{
#ifdef KESTRAVA_OPENER_PROGRAM
    const QString program = QStandardPaths::findExecutable(QStringLiteral(KESTRAVA_OPENER_PROGRAM));
    if (!program.isEmpty()) {
        startOpener(program, url, onFailure);
        return true;
    }
#endif
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopOpener
