/*
 * Builds a shell script named xdg-open in a temporary folder, puts that folder first on PATH, and
 * reads back the files the script's runs leave there. Each run appends "pid argument" to
 * calls.log, and calls() parses that log. For a lingering opener, release() creates the go file
 * that the script polls for, and the script then writes the survived file. The destructor restores
 * PATH, releases any lingering opener and kills every recorded process that still exists.
 */
#include "FakeOpener.h"

#include <QFile>

#include <csignal>
#include <sys/types.h>

namespace {

// Single quotes keep the shell from expanding anything; each embedded quote becomes '\'' (close,
// escaped quote, reopen), so a'b turns into 'a'\''b'.
QString quoted(const QString& path)
{
    QString q = path;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

FakeOpener::FakeOpener(Behaviour behaviour, int exitCode)
{
    if (!m_dir.isValid())
        return;
    const QString log = quoted(m_dir.filePath(QStringLiteral("calls.log")));
    const QString go = quoted(m_dir.filePath(QStringLiteral("go")));
    const QString mark = quoted(m_dir.filePath(QStringLiteral("survived")));
    // The first line of the script logs $$ (its own process id) and its first argument, separated
    // by one blank; calls() splits each line at that blank.
    QString script = QStringLiteral("#!/bin/sh\nprintf '%s %s\\n' \"$$\" \"$1\" >> %1\n").arg(log);
    switch (behaviour) {
    case Behaviour::Exit:
        break;
    case Behaviour::Crash:
        script += QStringLiteral("kill -KILL $$\n");
        break;
    case Behaviour::Linger:
        script += QStringLiteral("while [ ! -e %1 ]; do sleep 0.05; done\n"
                                 "echo done > %2\n")
                      .arg(go, mark);
        break;
    }
    script += QStringLiteral("exit %1\n").arg(exitCode);

    QFile file(m_dir.filePath(QStringLiteral("xdg-open")));
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return;
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner))
        return;
    // The old PATH is saved for the destructor, and m_valid is set only after every step has
    // succeeded, so a half-built fixture leaves PATH alone on both ends.
    m_oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
    m_valid = true;
}

FakeOpener::~FakeOpener()
{
    if (!m_valid)
        return;
    qputenv("PATH", m_oldPath);
    // A lingering opener that a failed test left behind does not outlive the test run.
    release();
    for (const Call& call : calls()) {
        if (exists(call.pid))
            ::kill(static_cast<pid_t>(call.pid), SIGKILL);
    }
}

QList<FakeOpener::Call> FakeOpener::calls() const
{
    QList<Call> result;
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Only the first blank splits the line, so an argument that contains spaces stays whole; a
        // line with no blank is skipped.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        result.append({line.left(blank).toLongLong(), line.mid(blank + 1)});
    }
    return result;
}

void FakeOpener::release()
{
    QFile go(m_dir.filePath(QStringLiteral("go")));
    if (go.open(QIODevice::WriteOnly))
        go.close();
}

bool FakeOpener::survived() const
{
    return QFile::exists(m_dir.filePath(QStringLiteral("survived")));
}

bool FakeOpener::exists(qint64 pid)
{
    // Signal 0 only checks that the process exists; the pid > 0 test keeps 0 and negative values,
    // which kill() treats as process groups, out.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}
