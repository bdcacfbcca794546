#include "schedule/ScheduleModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

ScheduleWindowFactory g_builtIn = nullptr;
ScheduleWindowFactory g_loaded = nullptr;
QStringList g_folders;

ScheduleWindowFactory load(QString* error)
{
    QStringList tried;
    for (const QString& folder : ScheduleModule::folders()) {
        const QString path = QDir(folder).filePath(ScheduleModule::fileName());
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        // Never unloaded: the windows it made may outlive any one caller.
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            *error = library.errorString();
            return nullptr;
        }
        auto* entry =
            reinterpret_cast<ScheduleWindowFactory>(library.resolve(ScheduleModule::entryName));
        if (!entry) {
            *error = library.errorString();
            return nullptr;
        }
        return entry;
    }
    *error = QStringLiteral("Not found: %1").arg(tried.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace

namespace ScheduleModule {

QString fileName()
{
    return QStringLiteral(KESTRAVA_SCHEDULE_MODULE);
}

QStringList folders()
{
    if (!g_folders.isEmpty())
        return g_folders;
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.absolutePath(),
            QDir::cleanPath(programDir.filePath(QStringLiteral(KESTRAVA_SCHEDULE_MODULE_DIR)))};
}

ScheduleView* create(const QString& settingsFolder, const QString& settingsName, QWidget* parent,
                     QString* error)
{
    ScheduleWindowFactory factory = g_builtIn ? g_builtIn : g_loaded;
    if (!factory) {
        factory = load(error);
        if (!factory)
            return nullptr;
        g_loaded = factory;
    }
    return factory(settingsFolder, settingsName, parent);
}

QString missingText(const QString& error)
{
    return QStringLiteral("The payment schedule cannot be shown: its part of the program (%1) "
                          "could not be loaded.\n\n%2\n\nPlease reinstall Kestrava.")
        .arg(fileName(), error);
}

void setBuiltIn(ScheduleWindowFactory factory)
{
    g_builtIn = factory;
}

void setFolders(const QStringList& folders)
{
    g_folders = folders;
    g_loaded = nullptr;
}

} // namespace ScheduleModule
