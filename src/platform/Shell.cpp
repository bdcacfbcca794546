#include "platform/Shell.h"

#include "platform/DesktopOpener.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <utility>

namespace Shell {

namespace {

Backend& backendSlot()
{
    static Backend backend;
    return backend;
}

Beeper& beeperSlot()
{
    static Beeper beeper;
    return beeper;
}

// A scheme of two letters or more, so that a drive letter ("C:\...") does not count as one.
bool hasScheme(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// "name@domain" with nothing that would make it a path or a web address.
bool isBareMailAddress(const QString& target)
{
    static const QRegularExpression mail(QStringLiteral("^[^@/\\\\:?#\\s]+@[^@/\\\\:?#\\s]+$"));
    return mail.match(target).hasMatch();
}

// A file that is started on its own rather than handed to the desktop.
bool isStartable(const QFileInfo& file)
{
#ifdef Q_OS_WIN
    return file.isExecutable(); // by its extension
#else
    // The permission alone can mislead (a whole file system may carry it), so the content must
    // be a program too.
    return file.isExecutable() && isProgramFile(file.absoluteFilePath());
#endif
}

} // namespace

bool isProgramFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArrayLiteral("\x7f"
                                     "ELF") ||
           head.startsWith("#!");
}

bool makeProgramExecutable(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true; // programs are known by their extension there
#else
    if (!isProgramFile(path))
        return true;
    QFile file(path);
    const QFileDevice::Permissions permissions = file.permissions();
    if (permissions.testFlag(QFileDevice::ExeOwner))
        return true;
    return file.setPermissions(permissions | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
}

Target resolve(const QString& target, const QString& params)
{
    Target t;
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty())
        return t;
    if (!hasScheme(trimmed)) {
        const QFileInfo file(trimmed);
        if (file.exists()) {
            if (file.isFile() && isStartable(file)) {
                t.kind = TargetKind::Program;
                t.program = file.absoluteFilePath();
                t.arguments = QProcess::splitCommand(params);
            } else {
                t.kind = TargetKind::Document;
                t.url = QUrl::fromLocalFile(file.absoluteFilePath());
            }
            return t;
        }
    }
    QString address = trimmed;
    if (!hasScheme(address))
        address.prepend(isBareMailAddress(address) ? QStringLiteral("mailto:")
                                                   : QStringLiteral("http://"));
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid())
        return t;
    t.kind = TargetKind::Address;
    t.url = url;
    return t;
}

bool openOnDesktop(const QString& target, const QString& params, const LateFailure& onFailure)
{
    const Target t = resolve(target, params);
    switch (t.kind) {
    case TargetKind::Address:
    case TargetKind::Document:
        return DesktopOpener::open(t.url, onFailure);
    case TargetKind::Program:
        return QProcess::startDetached(t.program, t.arguments);
    case TargetKind::None:
        break;
    }
    return false;
}

bool open(const QString& target, const QString& params, const LateFailure& onFailure)
{
    if (const Backend& backend = backendSlot())
        return backend(target, params);
    return openOnDesktop(target, params, onFailure);
}

void beep()
{
    if (const Beeper& beeper = beeperSlot())
        beeper();
    else
        QApplication::beep();
}

Backend setBackend(Backend backend)
{
    return std::exchange(backendSlot(), std::move(backend));
}

Beeper setBeeper(Beeper beeper)
{
    return std::exchange(beeperSlot(), std::move(beeper));
}

} // namespace Shell
