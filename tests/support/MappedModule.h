#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whether a library of this file name is mapped into this process: a module that is loaded
// only on first use shows up here from then on.
inline bool isMappedIntoThisProcess(const QString& fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + fileName.toUtf8());
}
