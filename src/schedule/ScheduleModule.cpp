/*
 * Routes every ScheduleModule function to one ModuleLoader, made on the first call to loader() and
 * kept for the life of the program. Because of that, setBuiltIn and setFolders affect every later
 * create and folder lookup.
 */
#include "schedule/ScheduleModule.h"

#include "platform/ModuleLoader.h"

namespace {

ModuleLoader& loader()
{
    static ModuleLoader module(QStringLiteral(KESTRAVA_SCHEDULE_MODULE),
                               QByteArray(ScheduleModule::entryName));
    return module;
}

} // namespace

namespace ScheduleModule {

QString fileName()
{
    return loader().fileName();
}

QStringList folders()
{
    return loader().folders();
}

ScheduleView* create(const QString& settingsFolder, const QString& settingsName, QWidget* parent,
                     QString* error)
{
    // error is passed to entry; a null factory makes create return nullptr.
    const auto factory = loader().entry<ScheduleWindowFactory>(error);
    if (!factory)
        return nullptr;
    return factory(settingsFolder, settingsName, parent);
}

QString missingText(const QString& error)
{
    return loader().missingText(QStringLiteral("The payment schedule cannot be shown"), error);
}

void setBuiltIn(ScheduleWindowFactory factory)
{
    loader().setBuiltIn(factory);
}

void setFolders(const QStringList& folders)
{
    loader().setFolders(folders);
}

} // namespace ScheduleModule
