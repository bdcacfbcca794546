#pragma once

#include "platform/Help.h"

#include <QObject>
#include <QString>

#include <memory>

class HelpWindow;
class QHelpEngine;
class QWidget;

// The help window over Qt Help: contents, index and topic viewer in a non-modal window of its own.
// It is the module kestrava_helpwindow, which Help loads the first time help is asked for.
// Requests return at once. The help file is a Qt compressed help file; the engine's collection
// file, which registers it, is made at run time in a writable folder.
class HelpEngine : public QObject, public HelpProvider
{
    Q_OBJECT

public:
    // collectionFolder: where the collection file is made; empty means the user's cache folder.
    explicit HelpEngine(const QString& collectionFolder = QString(), QObject* parent = nullptr);
    ~HelpEngine() override;

    // Contents, index, "How to Use Help" and topics by number show the window; quit closes it.
    // A help file that cannot be found or opened is reported in the window. False when the
    // request could not be carried out.
    bool helpCommand(const QString& helpFile, int command, qint64 data, QWidget* owner) override;

    // The help window; nullptr before the first request that showed it.
    QWidget* window() const;

    // The file to open for a help file name: the file itself or, when it is not there, the file
    // of the same name in the data folder of the same installation (share/kestrava beside the
    // file's bin folder). Empty when neither exists; no other folder is searched.
    static QString locate(const QString& helpFile);

    // The keyword id that marks the "How to Use Help" topic in the help file. Topics that are
    // opened by number carry the number as their id.
    static QString helpOnHelpId() { return QStringLiteral("HelpOnHelp"); }

private:
    bool open(const QString& helpFile);
    void tearDown();
    void present(QWidget* owner);
    bool showIdentifier(const QString& id, const QString& missingText);
    QString collectionFile(const QString& documentation) const;

    QString m_collectionFolder;
    QString m_file; // as it was asked for
    QString m_problemTitle;
    QString m_problem; // why the file could not be opened
    bool m_placed = false;
    // The engine goes before the window: the engine's content and index widgets live in the window.
    std::unique_ptr<HelpWindow> m_window;
    std::unique_ptr<QHelpEngine> m_engine;
};

// The help window module's one entry (Help::setBuiltIn takes it where the window is built in).
extern "C" Q_DECL_EXPORT HelpProvider* kestravaNewHelpProvider();
