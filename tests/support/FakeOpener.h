#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

// A stand-in for the desktop's opener program: a shell script named xdg-open in a temporary
// folder that is put first on PATH for the fixture's lifetime. Each run records its process id
// and its argument, then exits with the planned code, kills itself, or lingers until
// release() and then exits with the code.
class FakeOpener
{
public:
    enum class Behaviour
    {
        Exit,   // exits with the code at once
        Crash,  // ends by a signal
        Linger, // waits for release(), writes the survival mark, then exits with the code
    };

    explicit FakeOpener(Behaviour behaviour = Behaviour::Exit, int exitCode = 0);
    ~FakeOpener();
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    bool isValid() const { return m_valid; }

    struct Call
    {
        qint64 pid = 0;
        QString argument;
    };
    // The runs so far, in the order they started.
    QList<Call> calls() const;

    // Lets lingering openers go on.
    void release();
    // Whether a lingering opener has got past its wait (written after release()).
    bool survived() const;

    // Whether the process still exists (a finished child that has not been waited for counts).
    static bool exists(qint64 pid);

    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    bool m_valid = false;
};
