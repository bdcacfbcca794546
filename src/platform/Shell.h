#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The desktop's "open" operation and its default beep. Every web address, mail address,
// document and program that the program opens passes through here, so that tests can record
// the requests instead of starting a browser and count the beeps.
namespace Shell {

// Called on the user-interface thread when the desktop's opener, started for a target, reports
// afterwards that it could not open it.
using LateFailure = std::function<void()>;

// Opens the target without waiting for it; false when the desktop could not take it. params
// are the command-line arguments of a program and are ignored for anything else. An opener
// that fails after it started calls onFailure.
bool open(const QString& target, const QString& params = QString(),
          const LateFailure& onFailure = {});

// The default message beep.
void beep();

// True when the file is a program by its content: an ELF binary (an AppImage is one too) or a
// script that starts with "#!".
bool isProgramFile(const QString& path);

// Readies a downloaded file for open(): a program by its content gets the execute permission
// for its owner, which no download brings along, so that open() starts it with its arguments.
// Anything else is left as it is and open() hands it to the desktop. False only when a program
// could not be given the permission.
bool makeProgramExecutable(const QString& path);

using Backend = std::function<bool(const QString& target, const QString& params)>;
using Beeper = std::function<void()>;

// Install a stand-in; an empty function puts the desktop back. Each returns the one it
// replaced.
Backend setBackend(Backend backend);
Beeper setBeeper(Beeper beeper);

// How the desktop reads a target.
enum class TargetKind
{
    None,     // nothing to open
    Address,  // a web or mail address: the desktop's URL handler
    Document, // an existing file or folder: the application registered for it
    Program   // an existing program file with the execute permission: started on its own
};

struct Target
{
    TargetKind kind = TargetKind::None;
    QUrl url;              // Address and Document
    QString program;       // Program
    QStringList arguments; // Program
};

// An existing file wins; then a scheme-less mail address gets "mailto:" and any other
// scheme-less address "http://".
Target resolve(const QString& target, const QString& params = QString());

// The desktop backend itself.
bool openOnDesktop(const QString& target, const QString& params, const LateFailure& onFailure = {});

} // namespace Shell
