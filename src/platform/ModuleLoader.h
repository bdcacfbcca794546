#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One module of the program: a part with libraries of its own that the program loads only when
// it is first asked for, so that it starts without them. The module is looked for beside the
// program (the build tree, a portable copy) and then in the installation's module folder; once
// loaded it stays loaded, and its one entry, a function it exports by its plain name, is kept.
class ModuleLoader
{
public:
    ModuleLoader(const QString& fileName, const QByteArray& entryName);

    // The module's file name.
    QString fileName() const { return m_fileName; }

    // The entry, loading the module the first time; nullptr with the reason in *error when it
    // cannot be loaded. A failed load is tried again the next time.
    template <typename Entry> Entry entry(QString* error)
    {
        return reinterpret_cast<Entry>(resolve(error));
    }
    // True once the entry is at hand, built in or loaded, without loading anything.
    bool isLoaded() const { return m_builtIn || m_loaded; }

    // The folders looked in, in order.
    QStringList folders() const;
    // Programs that have the module's code built in (benchmarks, tests) hand over its entry here
    // and nothing is loaded. nullptr goes back to the module.
    template <typename Entry> void setBuiltIn(Entry entry)
    {
        m_builtIn = reinterpret_cast<QFunctionPointer>(entry);
    }
    // Tests: other folders to look in (empty: the usual ones). A loaded entry is forgotten.
    void setFolders(const QStringList& folders);

    // "Please reinstall" text for a module that could not be loaded; `what` names the part the
    // user asked for ("The payment schedule cannot be shown").
    QString missingText(const QString& what, const QString& error) const;

private:
    QFunctionPointer resolve(QString* error);
    QFunctionPointer load(QString* error) const;

    QString m_fileName;
    QByteArray m_entryName;
    QStringList m_folders;
    QFunctionPointer m_builtIn = nullptr;
    QFunctionPointer m_loaded = nullptr;
};
