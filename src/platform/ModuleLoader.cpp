/*
 * Loads a module's shared library on first request and keeps its entry function. resolve() returns
 * a built-in entry when one is set, otherwise the cached entry, calling load() only while none is
 * cached. load() walks folders() in order and stops at the first folder whose file exists.
 */
#include "platform/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef KESTRAVA_MODULE_DIR
// Taken relative to the program's folder, then cleaned into an absolute path.
#define KESTRAVA_MODULE_DIR "../lib/kestrava/modules"
#endif

ModuleLoader::ModuleLoader(const QString& fileName, const QByteArray& entryName)
    : m_fileName(fileName), m_entryName(entryName)
{}

QStringList ModuleLoader::folders() const
{
    // Folders set for tests replace both usual folders rather than adding to them.
    if (!m_folders.isEmpty())
        return m_folders;
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.absolutePath(),
            QDir::cleanPath(programDir.filePath(QStringLiteral(KESTRAVA_MODULE_DIR)))};
}

void ModuleLoader::setFolders(const QStringList& folders)
{
    m_folders = folders;
    // The next resolve() looks in the new folders; the library already loaded is not unloaded.
    m_loaded = nullptr;
}

QFunctionPointer ModuleLoader::resolve(QString* error)
{
    if (m_builtIn)
        return m_builtIn;
    // A failed load leaves m_loaded null, so the next call tries again.
    if (!m_loaded)
        m_loaded = load(error);
    return m_loaded;
}

QFunctionPointer ModuleLoader::load(QString* error) const
{
    QStringList tried;
    for (const QString& folder : folders()) {
        const QString path = QDir(folder).filePath(m_fileName);
        // Absent files are only listed for the error text; the first file present decides, and
        // later folders are never tried even when it fails to load.
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // Never unloaded: what it made may outlive any one caller.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            *error = library.errorString();
            return nullptr;
        }
        const QFunctionPointer entry = library.resolve(m_entryName.constData());
        if (!entry)
            *error = library.errorString();
        return entry;
    }
    *error = QStringLiteral("Not found: %1").arg(tried.join(QStringLiteral(", ")));
    return nullptr;
}

QString ModuleLoader::missingText(const QString& what, const QString& error) const
{
    return QStringLiteral("%1: its part of the program (%2) could not be loaded.\n\n%3\n\nPlease "
                          "reinstall Kestrava.")
        .arg(what, m_fileName, error);
}
