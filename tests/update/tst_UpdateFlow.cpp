/*
 * Runs the whole update flow of TWebFileInfo from start to finish against a local TestHttpServer:
 * message boxes and the Save dialog are answered by ScriptedDialogs, attempts to open files are
 * recorded by RecordingShell, and the component's windows are watched through an application event
 * filter. init builds a fresh server, the fakes and two temporary folders for each test and points
 * TMPDIR at one of them; cleanup takes them down again and restores TMPDIR. Most tests queue their
 * answers, call Execute (sometimes inside a modal loop, as the update dialog would), then compare
 * the boxes shown, the files opened and written, and the requests the server saw. Expected texts
 * use "$SRV", "$PORT", "$DIR" and "$TMP", which expand replaces with this run's values.
 */
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TestHttpServer.h"
#include "platform/Application.h"
#include "platform/HttpCli.h"
#include "platform/NumberFormat.h"
#include "platform/QtHttpNetwork.h"
#include "update/ReadMeForm.h"
#include "update/WaitForm.h"
#include "update/WebDlProgress.h"
#include "update/WebFileInfo.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

// Registering TestResponse lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TestResponse)

namespace {

using Tags = QList<std::pair<QByteArray, QByteArray>>;

// Must match the title main gives the application, because the install question and the caption of
// the 404 box both include it.
const QString title = QStringLiteral("Kestrava, 1.2.00");

// The update file the server hands out.
QByteArray updateBody()
{
    // Numbered lines are appended until the body reaches at least 70000 bytes; every call builds
    // the same bytes, so a downloaded file can be compared with a fresh call.
    QByteArray body = "MZ";
    for (int i = 0; body.size() < 70000; ++i)
        body += "Kestrava 1.3.00 update, block " + QByteArray::number(i) + "\n";
    return body;
}

QByteArray sha256Of(const QByteArray& data)
{
    // Lower-case hex digits; one flow row upper-cases them to show that case does not matter.
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A release page; "$SRV" stands for the test server's address.
QByteArray releasePage(const Tags& extra = {}, const QByteArray& version = "1.3.00")
{
    // The extra tags are appended after these, so a row can add a read-me or a checksum, and the
    // version can be lowered to make the page offer nothing new.
    Tags tags{{"name", "Kestrava"},
              {"version", version},
              {"date", "May 3, 2004"},
              {"url", "$SRV/files/ksv1300.exe"},
              {"runparams", "/S"}};
    tags += extra;
    return TestHttpServer::versionPage(tags);
}

const Tags textReadMe{{"readme", "$SRV/readme.txt"}};
// The tag with an empty name carries the address of the external HTML read-me, which the flow rows
// expect to be saved into the temporary folder and opened.
const Tags bothReadMes{{"readme", "$SRV/readme.txt"}, {"", "$SRV/notes/readme.html"}};
// CRLF, a lone CR and LF are all present, plus a trailing LF, so the window must turn each ending
// into a newline and drop the last one, as readMeShown shows.
const QByteArray readMeText = "Kestrava 1.3.00\r\n\r\nNew: a third loan panel.\rFixed: rounding.\n";
const QString readMeShown =
    QStringLiteral("Kestrava 1.3.00\n\nNew: a third loan panel.\nFixed: rounding.");

QString iconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QStringLiteral("no icon");
    case MessageIcon::Information:
        return QStringLiteral("information");
    case MessageIcon::Exclamation:
        return QStringLiteral("exclamation");
    case MessageIcon::Error:
        return QStringLiteral("error");
    case MessageIcon::Question:
        return QStringLiteral("question");
    }
    // Reached only for a value outside the listed enumerators, and it gives an empty name.
    return {};
}

// A message box as "caption | text | icon | buttons".
QString describe(const MessageRequest& box)
{
    QString buttons;
    // Only Yes/No and a lone OK get names; any other set is shown as its raw number, so an
    // unexpected set still shows up in a failed comparison.
    if (box.buttons == (MessageButton::Yes | MessageButton::No))
        buttons = QStringLiteral("Yes/No");
    else if (box.buttons == MessageButtons(MessageButton::Ok))
        buttons = QStringLiteral("OK");
    else
        buttons = QString::number(box.buttons.toInt());
    return QStringList{box.caption, box.text, iconName(box.icon), buttons}.join(" | ");
}

QString box(const QString& caption, const QString& text, const QString& icon,
            const QString& buttons)
{
    return QStringList{caption, text, icon, buttons}.join(" | ");
}

// The message texts use a bare CR as their line break.
const QString versionLines =
    QStringLiteral("Current version is 1.2.00.\rVersion 1.3.00 is available.\r");
const QString readMeQuestion =
    box("Update Available", versionLines + "Would you like to view the ReadMe file?", "question",
        "Yes/No");
const QString downloadQuestion =
    box("Update Available", versionLines + "Download the update?", "question", "Yes/No");
const QString installQuestion =
    box("Install Update", "Do you want to install the update now?", "question", "Yes/No");
const QString installAndCloseQuestion = box(
    "Install Update", "Do you want to install the update now?\rThis will close Kestrava, 1.2.00.",
    "question", "Yes/No");
const QString cannotStart = box("Error", "Can not start program.", "exclamation", "OK");
const QString noUpdate =
    box("No Update Found", "There is no update available.", "information", "OK");

// The reason is quoted and given a full stop, so callers pass it without one.
QString downloadError(const QString& reason)
{
    return box("Download Error",
               "Error occurred while downloading update.\rError: \"" + reason + ".\"",
               "exclamation", "OK");
}

QString connectionError(const QString& reason)
{
    return box("Connection Error",
               "Could not retrieve version information from the Internet.\rError: \"" + reason +
                   ".\"",
               "exclamation", "OK");
}

// Takes the addresses that the desktop's opener would get.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE because QDesktopServices::setUrlHandler calls the handler by its method name,
    // "record".
    Q_INVOKABLE void record(const QUrl& url) { urls.append(url); }
    QList<QUrl> urls;
};

// Stands in for the main window's error handler.
class RecordingHandler : public ExceptionHandler
{
public:
    // Keeps each message, so a test can assert that no error escaped to the main handler (an empty
    // list).
    void handleException(QObject*, const Exception& error) override
    {
        messages.append(error.message());
    }
    QStringList messages;
};

// Watches the component's windows as they are shown: closes each read-me window with its Ok
// button and records what the windows showed.
class WindowWatcher : public QObject
{
public:
    // Filtering the whole application sees each window's Show event without a reference to the
    // window beforehand; the destructor removes the filter so it does not outlive the test.
    WindowWatcher() { qApp->installEventFilter(this); }
    ~WindowWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The filter only looks and never consumes: it returns false on every path, so each window
        // still gets its events.
        if (event->type() != QEvent::Show)
            return false;
        // The title and the first progress text and bar value are taken at Show time, because
        // later data change the label and the bar.
        if (auto* progress = qobject_cast<TWebDlProgress*>(object)) {
            windows.append(progress);
            progressShown.append(progress);
            progressTitles.append(progress->lblDownloading->text());
            // Data may arrive before anything posted now runs.
            progressAtShow.append(QStringLiteral("\"%1\" %2")
                                      .arg(progress->lblProgress->text())
                                      .arg(progress->pbarProgress->value()));
            // The dialog's result is kept so tests can tell an ended download (mrOk) from a
            // cancelled one (mrCancel).
            connect(progress, &QDialog::finished, this,
                    [this](int result) { progressResults.append(result); });
            // Deferred with the dialog as context, so the callback runs inside the dialog's own
            // loop once it is visible and is dropped if the dialog is deleted first.
            if (onProgressShown)
                QTimer::singleShot(0, progress, [this, progress] { onProgressShown(progress); });
        } else if (auto* readMe = qobject_cast<ReadMeForm*>(object)) {
            windows.append(readMe);
            readMeTexts.append(readMe->memo()->toPlainText());
            // Each read-me window is closed with its Ok button on the first turn of its loop, so
            // no test blocks on it; onReadMeShown runs before the click, while the window is still
            // laid out.
            QTimer::singleShot(0, readMe, [this, readMe] {
                if (onReadMeShown)
                    onReadMeShown(readMe);
                QTest::mouseClick(readMe->okButton(), Qt::LeftButton);
                readMeResults.append(readMe->result());
            });
        } else if (auto* wait = qobject_cast<WaitForm*>(object)) {
            windows.append(wait);
            waitTexts.append(wait->label()->text());
        }
        return false;
    }

    // The progress dialog on show now.
    TWebDlProgress* progress() const
    {
        // QPointer turns null once the dialog is deleted, so this can return null even when a
        // dialog was shown.
        return progressShown.isEmpty() ? nullptr : progressShown.last().data();
    }

    // True when every window shown is gone.
    bool allGone() const
    {
        // Windows closed with deleteLater are deleted only when deferred-delete events are
        // processed; flushing them first keeps a window already on its way out from counting as
        // still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QDialog>& window : windows) {
            if (window)
                return false;
        }
        return true;
    }

    // QPointer entries turn null as their windows are deleted, which is what allGone checks.
    QList<QPointer<QDialog>> windows;
    QList<QPointer<TWebDlProgress>> progressShown;
    QStringList progressTitles;
    QStringList progressAtShow; // text and bar
    QList<int> progressResults;
    QStringList readMeTexts;
    QList<int> readMeResults;
    QStringList waitTexts;
    std::function<void(TWebDlProgress*)> onProgressShown;
    std::function<void(ReadMeForm*)> onReadMeShown;
};

// One pass through the update flow and what it should do.
struct FlowCase
{
    // The defaults make a newer release page with no read-me, a complete update file and a working
    // shell; each row changes only what it tests.
    QByteArray page = releasePage();
    TestResponse download = TestResponse::page(updateBody());
    TestResponse readMeExt = TestResponse::page("<html>Kestrava 1.3.00 notes</html>");
    QByteArray readMeExtTarget = "/notes/readme.html"; // as the server sees it
    TestResponse readMe = TestResponse::page(readMeText);
    quint8 options = 30; // the default set
    // Consumed in order, one per message box shown.
    QList<MessageButton> answers;
    QString saveAs;         // in the save folder; empty: the Save dialog is cancelled
    bool saveAsked = false; // the Save dialog is shown (always when saveAs is given)
    // A filter index of 1 selects the Application (*.EXE) filter, as saveDialogRequest shows.
    int filter = 1;
    bool shellOpens = true;
    bool existing = false; // a file of the chosen name is there before
    // Passed as the first argument to setRequestTimeouts, the silence limit in milliseconds that
    // the "silence ends the download" row relies on.
    int idleTimeout = 10000;

    // The expected return value of Execute.
    bool result = false;
    QStringList boxes;  // "$PORT" stands for the server's port
    QStringList opened; // "target | params"; "$DIR" the save folder, "$TMP" the temporary one
    QStringList readMes;
    bool saved = false;      // the update file is under the chosen name afterwards
    bool terminated = false; // the application was asked to end
};

// The outcome of a call made inside a modal loop, as the update dialog makes it.
struct LoopOutcome
{
    bool result = false;
    bool loopEnded = false; // something else than the call's return ended the loop
};

// Calls call inside a QDialog's exec loop. The first timer runs it under Application::guard with
// the dialog as context; only after it returns does a second timer end the loop with 42. A
// different exit code means something else ended the loop, such as the application terminating.
// Locals are captured by reference, which holds because exec blocks until the loop ends.
LoopOutcome runInModalLoop(const std::function<bool()>& call)
{
    QDialog outer;
    LoopOutcome outcome;
    QTimer::singleShot(0, &outer, [&] {
        Application::guard(&outer, [&] { outcome.result = call(); });
        QTimer::singleShot(0, &outer, [&] { outer.done(42); });
    });
    outcome.loopEnded = outer.exec() != 42;
    return outcome;
}

// Ending every loop leaves the thread unable to run another until a main loop has run; the
// program itself ends at that point, the test goes on.
void resumeAfterTerminate()
{
    // The exit is posted before exec starts, so the main loop runs once and returns at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

// Registering FlowCase lets a whole scenario travel as a single data column.
Q_DECLARE_METATYPE(FlowCase)

class tst_UpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flow_data();
    void flow();
    void extensionRule_data();
    void extensionRule();
    void saveDialogRequest();
    void cancelDownload_data();
    void cancelDownload();
    void clientErrorDuringDownload();
    void saveDialogRefusesMissingFolder_data();
    void saveDialogRefusesMissingFolder();
    void targetCannotBeCreated_data();
    void targetCannotBeCreated();
    void secondExecuteMakesNoPageRequest();
    void downloadUpdateIntoFolder();
    void downloadLiftsThePageLimits();
    void progress_data();
    void progress();
    void progressDialog();
    void readMeWindow();
    void readMeCharacterSets_data();
    void readMeCharacterSets();
    void updateStartsForReal_data();
    void updateStartsForReal();

private:
    std::unique_ptr<TWebFileInfo> makeInfo();
    QString expand(QString text) const;
    QStringList expand(const QStringList& texts) const;
    QStringList boxes() const;
    QStringList opened() const;
    QStringList partFiles() const;
    int requestsFor(const QByteArray& path) const;

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<RecordingShell> m_shell;
    std::unique_ptr<WindowWatcher> m_watcher;
    std::unique_ptr<QTemporaryDir> m_dir; // where the user saves
    std::unique_ptr<QTemporaryDir> m_tmp; // the system's folder for temporary files
    QByteArray m_oldTmpDir;
    RecordingHandler m_main;
};

void tst_UpdateFlow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Kept so cleanup can restore the value after each test.
    m_oldTmpDir = qgetenv("TMPDIR");
}

void tst_UpdateFlow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_tmp->isValid());
    // Qt on Unix takes its temporary folder from TMPDIR, so files the component writes there land
    // in m_tmp, where "$TMP" and partFiles can find them.
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    m_server = std::make_unique<TestHttpServer>();
    // expand runs before toLatin1 so the page's "$SRV" addresses point at this run's server.
    m_server->setResponse("/kestrava.htm", TestResponse::page(expand(releasePage()).toLatin1()));
    m_server->setResponse("/files/ksv1300.exe", TestResponse::page(updateBody()));
    m_server->setResponse("/readme.txt", TestResponse::page(readMeText));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_shell = std::make_unique<RecordingShell>();
    m_watcher = std::make_unique<WindowWatcher>();
    m_main.messages.clear();
    // Errors that leave the flow reach m_main, so a test can check whether anything got through.
    Application::instance()->setExceptionHandler(&m_main);
}

void tst_UpdateFlow::cleanup()
{
    // The handler is unset before anything else, and TMPDIR is restored before the temporary
    // folders are removed.
    Application::instance()->setExceptionHandler(nullptr);
    m_watcher.reset();
    m_shell.reset();
    m_dialogs.reset();
    m_server.reset();
    qputenv("TMPDIR", m_oldTmpDir);
    m_tmp.reset();
    m_dir.reset();
}

std::unique_ptr<TWebFileInfo> tst_UpdateFlow::makeInfo()
{
    // configureProgramWebFileInfo applies the program's own settings first; then the home page is
    // pointed at the test server, with a query string that requestsFor still counts because it
    // matches by prefix.
    auto info = std::make_unique<TWebFileInfo>();
    configureProgramWebFileInfo(*info);
    info->setHomeURL(m_server->url("/kestrava.htm?ref=ksv1200upd"));
    info->setRequestTimeouts(10000, 20000);
    return info;
}

QString tst_UpdateFlow::expand(QString text) const
{
    // "$SRV" becomes the server's base address with no path, so "$SRV/files/x" expands to a full
    // URL.
    return text.replace("$SRV", m_server->url(QString()))
        .replace("$PORT", QString::number(m_server->port()))
        .replace("$DIR", m_dir->path())
        .replace("$TMP", m_tmp->path());
}

QStringList tst_UpdateFlow::expand(const QStringList& texts) const
{
    QStringList out;
    for (const QString& text : texts)
        out << expand(text);
    return out;
}

QStringList tst_UpdateFlow::boxes() const
{
    QStringList out;
    for (const MessageRequest& request : m_dialogs->messages())
        out << describe(request);
    return out;
}

QStringList tst_UpdateFlow::opened() const
{
    QStringList out;
    // opened and params are parallel lists that the shell fills together, so the same index pairs
    // a target with its parameters.
    for (qsizetype i = 0; i < m_shell->opened.size(); ++i)
        out << m_shell->opened.at(i) + " | " + m_shell->params.at(i);
    return out;
}

// Partial downloads left in either folder.
QStringList tst_UpdateFlow::partFiles() const
{
    QStringList out;
    // Both folders are searched, including subfolders and hidden files, so a side file left
    // anywhere fails the test.
    for (const QTemporaryDir* dir : {m_dir.get(), m_tmp.get()}) {
        QDirIterator it(dir->path(), {"*.part"}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    return out;
}

int tst_UpdateFlow::requestsFor(const QByteArray& path) const
{
    int count = 0;
    for (const TestRequest& request : m_server->requests())
        count += request.target.startsWith(path) ? 1 : 0;
    return count;
}

void tst_UpdateFlow::flow_data()
{
    QTest::addColumn<FlowCase>("c");
    using B = MessageButton;
    // DropMidBody closes the connection after half the body (rounded down), and the message gives
    // both numbers unformatted.
    const QString cut = QStringLiteral("The connection to 127.0.0.1:$PORT closed after %1 of "
                                       "%2 bytes")
                            .arg(updateBody().size() / 2)
                            .arg(updateBody().size());
    // The update is opened with the "/S" run parameters from the release page.
    const QString update = QStringLiteral("$DIR/ksv1300.exe | /S");

    {
        FlowCase c;
        // The same version as the running program, so nothing is offered.
        c.page = releasePage({}, "1.2.00");
        c.boxes = {noUpdate};
        QTest::newRow("no update") << c;
    }
    {
        FlowCase c;
        // Even with a read-me on the page, a four-part version is not treated as newer and nothing
        // is asked.
        c.page = releasePage(textReadMe, "1.2.00.1");
        c.boxes = {noUpdate};
        QTest::newRow("a fourth part is no update") << c;
    }
    {
        FlowCase c;
        // An empty page makes flow() serve a 404, which gives a box captioned with the title and
        // reading "404" before the connection error.
        c.page.clear(); // the page itself answers 404
        c.boxes = {box(title, "404", "no icon", "OK"), connectionError("Not Found")};
        QTest::newRow("version page not found") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(textReadMe);
        c.answers = {B::No, B::No};
        c.boxes = {readMeQuestion, downloadQuestion};
        QTest::newRow("read-me question No") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(textReadMe);
        c.answers = {B::Yes, B::No};
        c.boxes = {readMeQuestion, downloadQuestion};
        c.readMes = {readMeShown};
        QTest::newRow("read-me question Yes") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(textReadMe);
        // A read-me that cannot be fetched is skipped without a box, and the download question
        // follows.
        c.readMe = TestResponse::error(404, "Not Found");
        c.answers = {B::Yes, B::No};
        c.boxes = {readMeQuestion, downloadQuestion};
        QTest::newRow("read-me text not found is skipped") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(textReadMe);
        // Clears one option bit from the default set of 30.
        c.options = 30 & ~(1 << wfioDisplayReadMe);
        c.answers = {B::No};
        c.boxes = {downloadQuestion};
        QTest::newRow("read-me option off") << c;
    }
    {
        FlowCase c;
        c.answers = {B::No};
        c.boxes = {downloadQuestion};
        QTest::newRow("no read-me address") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(bothReadMes);
        c.answers = {B::Yes, B::No};
        c.boxes = {readMeQuestion, downloadQuestion};
        // Only the external read-me is saved to $TMP and opened, with empty parameters, and no
        // text window appears.
        c.opened = {"$TMP/readme.html | "};
        QTest::newRow("both read-mes: the external one opens") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(bothReadMes);
        c.readMeExt = TestResponse::error(404, "Not Found");
        // The Ok answers the "Can not start program" box, after which the text read-me is shown
        // instead.
        c.answers = {B::Yes, B::Ok, B::No};
        c.boxes = {readMeQuestion, cannotStart, downloadQuestion};
        c.readMes = {readMeShown};
        QTest::newRow("both read-mes: external not found, text shown") << c;
    }
    {
        FlowCase c;
        c.page = releasePage(bothReadMes);
        c.shellOpens = false;
        c.answers = {B::Yes, B::Ok, B::No};
        c.boxes = {readMeQuestion, cannotStart, downloadQuestion};
        c.opened = {"$TMP/readme.html | "};
        c.readMes = {readMeShown};
        QTest::newRow("both read-mes: external does not open, text shown") << c;
    }
    {
        FlowCase c;
        c.page = releasePage({{"", "$SRV/notes/readme.html"}});
        c.readMeExt = TestResponse::error(404, "Not Found");
        c.answers = {B::Yes, B::Ok, B::No};
        c.boxes = {readMeQuestion, cannotStart, downloadQuestion};
        QTest::newRow("external read-me only, not found") << c;
    }
    // Addresses whose last part is "..", "." or empty give no usable file name, so opening fails
    // with "Can not start program".
    for (const char* address : {"$SRV/notes/..", "$SRV/notes/.", "$SRV/notes/"}) {
        FlowCase c;
        c.page = releasePage({{"", address}});
        c.answers = {B::Yes, B::Ok, B::No};
        c.boxes = {readMeQuestion, cannotStart, downloadQuestion};
        QTest::addRow("external read-me named \"%s\"", address) << c;
    }
    {
        FlowCase c;
        // The backslashes reach the server percent-encoded, yet the saved copy is still
        // readme.html directly in $TMP.
        c.page = releasePage({{"", "$SRV/notes/..\\..\\readme.html"}});
        c.readMeExtTarget = "/notes/..%5C..%5Creadme.html";
        c.answers = {B::Yes, B::No};
        c.boxes = {readMeQuestion, downloadQuestion};
        c.opened = {"$TMP/readme.html | "};
        QTest::newRow("external read-me name stays in the temporary folder") << c;
    }
    {
        FlowCase c;
        c.answers = {B::No};
        c.boxes = {downloadQuestion};
        QTest::newRow("download question No") << c;
    }
    {
        FlowCase c;
        c.answers = {B::Yes};
        // A Save dialog with no answer queued is cancelled, so Execute returns false and nothing
        // is downloaded.
        c.saveAsked = true;
        c.boxes = {downloadQuestion};
        QTest::newRow("Save cancelled") << c;
    }
    {
        FlowCase c;
        c.options = 30 & ~(1 << wfioRunUpdate);
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion};
        c.result = c.saved = true;
        QTest::newRow("download without run") << c;
    }
    {
        FlowCase c;
        c.options = 30 & ~(1 << wfioRunUpdate);
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        // The earlier file is replaced by the full update.
        c.existing = true;
        c.boxes = {downloadQuestion};
        c.result = c.saved = true;
        QTest::newRow("download replaces an existing file") << c;
    }
    {
        FlowCase c;
        // A failed download leaves the earlier file as it was, which flow() checks through the
        // existing branch.
        c.download = TestResponse::error(404, "Not Found");
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.existing = true;
        c.boxes = {downloadQuestion, downloadError("Not Found")};
        QTest::newRow("update not found") << c;
    }
    {
        FlowCase c;
        c.download.mode = TestResponse::Mode::DropMidBody;
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.existing = true;
        c.boxes = {downloadQuestion, downloadError(cut)};
        QTest::newRow("connection lost during the download") << c;
    }
    {
        FlowCase c;
        c.download.mode = TestResponse::Mode::Stall;
        // Together with Stall, a 300 ms limit ends the download quickly, and the error names that
        // limit.
        c.idleTimeout = 300;
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion,
                   downloadError("Timed out: nothing received from 127.0.0.1:$PORT for 300 ms")};
        QTest::newRow("silence ends the download") << c;
    }
    {
        FlowCase c;
        c.answers = {B::Yes, B::No};
        c.saveAs = "ksv1300.exe";
        // The exit option is in the default set, so the install question adds the sentence about
        // closing the program.
        c.boxes = {downloadQuestion, installAndCloseQuestion};
        c.result = c.saved = true;
        QTest::newRow("install No") << c;
    }
    {
        FlowCase c;
        c.options = 30 & ~(1 << wfioExitDuringUpdate);
        c.answers = {B::Yes, B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion, installQuestion};
        c.opened = {update};
        c.result = c.saved = true;
        QTest::newRow("install Yes, application stays") << c;
    }
    {
        FlowCase c;
        c.answers = {B::Yes, B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion, installAndCloseQuestion};
        c.opened = {update};
        // The install ends the application, which ends every loop, so flow() sees loopEnded and
        // calls resumeAfterTerminate.
        c.result = c.saved = c.terminated = true;
        QTest::newRow("install Yes, application ends") << c;
    }
    {
        FlowCase c;
        // The shell refuses to open the update, so "Can not start program" follows the install
        // question, yet the file stays saved.
        c.shellOpens = false;
        c.answers = {B::Yes, B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion, installAndCloseQuestion, cannotStart};
        c.opened = {update};
        c.result = c.saved = true;
        QTest::newRow("update does not start") << c;
    }
    {
        FlowCase c;
        c.page = releasePage({{"sha256", sha256Of(updateBody())}});
        c.options = 30 & ~(1 << wfioRunUpdate);
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion};
        c.result = c.saved = true;
        QTest::newRow("checksum matches") << c;
    }
    {
        FlowCase c;
        c.page = releasePage({{"sha256", sha256Of(updateBody()).toUpper()}});
        c.options = 30 & ~(1 << wfioRunUpdate);
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion};
        c.result = c.saved = true;
        QTest::newRow("checksum in capitals matches") << c;
    }
    {
        // The checksum of other bytes; the error gives the actual SHA-256 first and the page's
        // value second.
        const QByteArray other = sha256Of("another file");
        FlowCase c;
        c.page = releasePage({{"sha256", other}});
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.existing = true;
        c.boxes = {downloadQuestion,
                   downloadError("The checksum of the downloaded file did not match: its SHA-256 "
                                 "is " +
                                 sha256Of(updateBody()) + ", the version page gives " + other)};
        QTest::newRow("checksum does not match") << c;
    }
    {
        FlowCase c;
        // A value that is not 64 hex digits is refused; since nothing was there before, flow()
        // expects the target not to exist afterwards.
        c.page = releasePage({{"sha256", "1234abcd"}});
        c.answers = {B::Yes};
        c.saveAs = "ksv1300.exe";
        c.boxes = {downloadQuestion,
                   downloadError("The version page gives no valid SHA-256 checksum for the "
                                 "update: \"1234abcd\"")};
        QTest::newRow("checksum not 64 hex digits") << c;
    }
}

void tst_UpdateFlow::flow()
{
    QFETCH(FlowCase, c);
    // An empty page field means the version page answers 404.
    if (!c.page.isEmpty())
        m_server->setResponse("/kestrava.htm", TestResponse::page(expand(c.page).toLatin1()));
    else
        m_server->setResponse("/kestrava.htm", TestResponse::error(404, "Not Found"));
    m_server->setResponse("/files/ksv1300.exe", c.download);
    // The external read-me is served where the server sees it, which differs from the page's
    // address only when the row sets readMeExtTarget.
    m_server->setResponse(c.readMeExtTarget, c.readMeExt);
    m_server->setResponse("/readme.txt", c.readMe);
    // The answers are queued before Execute, since the boxes take them in order while the flow
    // runs.
    for (MessageButton answer : c.answers)
        m_dialogs->answerMessage(answer);
    const QString target = c.saveAs.isEmpty() ? QString() : m_dir->filePath(c.saveAs);
    // A Save answer is queued only when a name is given; otherwise the dialog is cancelled, as
    // saveAs documents.
    if (!target.isEmpty())
        m_dialogs->answerSave({true, target, c.filter});
    m_shell->succeed = c.shellOpens;
    // Known content written beforehand lets the end of the test tell a replaced file from one left
    // alone.
    if (c.existing) {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the version before");
    }
    const auto info = makeInfo();
    info->setOptions(TWfiOptions::fromByte(c.options));
    // Replaces the idle limit makeInfo set with the row's value, keeping the second limit.
    info->setRequestTimeouts(c.idleTimeout, 20000);

    // Run inside a modal loop as the update dialog makes the call; if the application terminates,
    // the loop ends early and resumeAfterTerminate lets later tests run loops again.
    const LoopOutcome outcome = runInModalLoop([&] { return info->Execute(); });
    if (outcome.loopEnded)
        resumeAfterTerminate();

    QCOMPARE(outcome.result, c.result);
    QCOMPARE(boxes(), expand(c.boxes));
    // One Save dialog when the row answers or expects one, none otherwise.
    QCOMPARE(m_dialogs->saves().size(), c.saveAsked || !c.saveAs.isEmpty() ? 1 : 0);
    QCOMPARE(opened(), expand(c.opened));
    // Each opened target must exist as a file when checked, so nothing was opened before it was
    // downloaded.
    for (const QString& file : std::as_const(m_shell->opened))
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file)); // downloaded before it was opened
    QCOMPARE(m_watcher->readMeTexts, c.readMes);
    QCOMPARE(outcome.loopEnded, c.terminated);
    if (c.terminated)
        QVERIFY(Application::instance()->isTerminated());
    QCOMPARE(m_main.messages, QStringList());

    // Three outcomes: the full update, the untouched earlier file, or no file at all.
    if (!target.isEmpty()) {
        QFile file(target);
        if (c.saved) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), updateBody());
            QCOMPARE(info->downloadPath(), target);
        } else if (c.existing) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("the version before"));
        } else {
            QVERIFY(!file.exists());
        }
    }
    // After every run, no side file is left, every window is gone and the client is idle, or was
    // never created.
    QCOMPARE(partFiles(), QStringList());
    QVERIFY(m_watcher->allGone());
    QVERIFY(!info->httpClient() || !info->httpClient()->busy());
}

void tst_UpdateFlow::extensionRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("saved");

    // Filters 1 and 2 add ".EXE" or ".ZIP" to a name typed without an extension, and filter 3 adds
    // nothing; a typed extension, even an empty one after a full stop, is kept, and a full stop in
    // the folder part does not count.
    QTest::newRow("setup, Application") << "setup" << 1 << "setup.EXE";
    QTest::newRow("setup, Zipped File") << "setup" << 2 << "setup.ZIP";
    QTest::newRow("setup, All Files") << "setup" << 3 << "setup";
    QTest::newRow("setup.exe, Application") << "setup.exe" << 1 << "setup.exe";
    QTest::newRow("setup.exe, Zipped File") << "setup.exe" << 2 << "setup.exe";
    QTest::newRow("setup.exe, All Files") << "setup.exe" << 3 << "setup.exe";
    QTest::newRow("setup., Application") << "setup." << 1 << "setup.";
    QTest::newRow("setup., Zipped File") << "setup." << 2 << "setup.";
    QTest::newRow("setup., All Files") << "setup." << 3 << "setup.";
    QTest::newRow("full stop only in the folder")
        << "my.updates/setup" << 1 << "my.updates/setup.EXE";
}

void tst_UpdateFlow::extensionRule()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    // The subfolder the last row saves into.
    QDir(m_dir->path()).mkpath("my.updates");
    // One Yes for the download question and one for the install question.
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerSave({true, m_dir->filePath(typed), filter});
    const auto info = makeInfo();
    info->setOptions(TWfiOptions{wfioDisplayUI, wfioRunUpdate});

    QVERIFY(info->Execute());
    QCOMPARE(info->downloadPath(), m_dir->filePath(saved));
    QFile file(m_dir->filePath(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), updateBody());
    // The saved file itself is what gets opened, with "/S" as its parameters.
    QCOMPARE(m_shell->opened, QStringList{m_dir->filePath(saved)});
    QCOMPARE(m_shell->params, QStringList{"/S"});
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    // entryList does not look into subfolders, so the row that saves into "my.updates" leaves no
    // file directly in the save folder.
    QCOMPARE(files.size(), saved.contains(u'/') ? 0 : 1);
}

void tst_UpdateFlow::saveDialogRequest()
{
    // Only the download question is answered, so the Save dialog is cancelled and Execute returns
    // false.
    m_dialogs->answerMessage(MessageButton::Yes);
    const auto info = makeInfo();
    QVERIFY(!info->Execute());
    QCOMPARE(m_dialogs->saves().size(), 1);
    const SaveRequest& save = m_dialogs->saves().first();
    QCOMPARE(save.filters.size(), 3);
    const QStringList filters{save.filters.at(0).name + " = " + save.filters.at(0).pattern,
                              save.filters.at(1).name + " = " + save.filters.at(1).pattern,
                              save.filters.at(2).name + " = " + save.filters.at(2).pattern};
    QCOMPARE(filters, QStringList({"Application (*.EXE) = *.EXE", "Zipped File = *.ZIP",
                                   "All Files (*.*) = *.*"}));
    QCOMPARE(save.filterIndex, 1);
    QCOMPARE(save.fileName, QStringLiteral("ksv1300.exe"));
    QVERIFY(save.overwritePrompt);
    QVERIFY(save.pathMustExist);
    QVERIFY(save.title.isEmpty());
    QVERIFY(save.folder.isEmpty());
    // Nothing is requested from the file server before the Save dialog is answered.
    QCOMPARE(requestsFor("/files/"), 0);
}

void tst_UpdateFlow::cancelDownload_data()
{
    QTest::addColumn<TestResponse>("response");
    QTest::addColumn<bool>("midBody"); // Cancel once some bytes have arrived

    // Stall sends nothing, so Cancel comes before any byte; Trickle with 2 ms gaps lets part of
    // the file arrive first.
    TestResponse stall = TestResponse::page(updateBody());
    stall.mode = TestResponse::Mode::Stall;
    QTest::newRow("stalled before the first byte") << stall << false;
    TestResponse trickle = TestResponse::page(updateBody());
    trickle.mode = TestResponse::Mode::Trickle;
    trickle.trickleIntervalMs = 2;
    QTest::newRow("part of the file received") << trickle << true;
}

void tst_UpdateFlow::cancelDownload()
{
    QFETCH(TestResponse, response);
    QFETCH(bool, midBody);
    m_server->setResponse("/files/ksv1300.exe", response);
    const QString target = m_dir->filePath("ksv1300.exe");
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the version before");
    }
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerSave({true, target, 1});
    const auto info = makeInfo();

    auto cancel = [](TWebDlProgress* progress) {
        QTest::mouseClick(progress->btnCancel, Qt::LeftButton);
    };
    QList<qint32> received;
    bool partThere = false;
    bool cancelled = false;
    // In the mid-body row, Cancel is clicked at the first report of at least 20 bytes, after
    // noting whether the side file beside the target exists at that moment.
    connect(info.get(), &TWebFileInfo::OnDownloadProgress, this,
            [&](TWebFileInfo*, qint32 bytes, qint32) {
                received.append(bytes);
                if (midBody && !cancelled && bytes >= 20) {
                    cancelled = true;
                    partThere = QFileInfo(target + ".part").isFile();
                    cancel(m_watcher->progress());
                }
            });
    // The stalled row cancels as soon as the dialog is shown.
    if (!midBody)
        m_watcher->onProgressShown = cancel;

    QVERIFY(!info->Execute());
    QCOMPARE(boxes(), QStringList({downloadQuestion, downloadError("Request aborted")}));
    QCOMPARE(info->LastError(), QStringLiteral("Request aborted"));
    // The dialog ends with mrCancel, and the flow reports "Request aborted" as a download error.
    QCOMPARE(m_watcher->progressResults, QList<int>{TWebFileInfo::mrCancel});
    if (midBody) {
        QVERIFY(cancelled);
        QVERIFY(partThere); // the bytes go to the side file
        QVERIFY(received.last() < updateBody().size());
    } else {
        // A download that never received a byte sends no progress report.
        QCOMPARE(received, QList<qint32>());
    }
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The earlier file survives a cancelled download.
    QCOMPARE(file.readAll(), QByteArray("the version before"));
    QCOMPARE(partFiles(), QStringList());
    QCOMPARE(m_shell->opened, QStringList());
    QVERIFY(m_watcher->allGone());
    QVERIFY(!info->httpClient()->busy());
}

void tst_UpdateFlow::clientErrorDuringDownload()
{
    const QString target = m_dir->filePath("ksv1300.exe");
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the version before");
    }
    m_dialogs->answerMessage(MessageButton::Yes);
    // One Ok for the exception box and one for the download error that follows it.
    m_dialogs->answerMessage(MessageButton::Ok);
    m_dialogs->answerMessage(MessageButton::Ok);
    m_dialogs->answerSave({true, target, 1});
    const auto info = makeInfo();
    // A second request while the download runs: the client's own error, raised in the
    // progress dialog's loop.
    connect(info.get(), &TWebFileInfo::OnDownloadProgress, this, [&] {
        Application::guard(info->httpClient(), [&] { info->httpClient()->getAsync(); });
    });

    // The exception is shown in its own box and the download then fails with its message, while
    // m_main stays empty.
    QVERIFY(!info->Execute());
    QCOMPARE(boxes(), QStringList({downloadQuestion,
                                   box("Exception",
                                       "Error retrieving update information.\r"
                                       "Exception: A request is already running.",
                                       "exclamation", "OK"),
                                   downloadError("A request is already running")}));
    QCOMPARE(m_main.messages, QStringList());
    QCOMPARE(Application::instance()->exceptionHandler(), &m_main); // the filter took itself out
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the version before"));
    QCOMPARE(partFiles(), QStringList());
    QVERIFY(m_watcher->allGone());
    QVERIFY(!info->httpClient()->busy());
    // The client no longer holds a stream to write into.
    QVERIFY(info->httpClient()->rcvdStream() == nullptr);
}

void tst_UpdateFlow::saveDialogRefusesMissingFolder_data()
{
    QTest::addColumn<QString>("refused");   // in the save folder
    QTest::addColumn<QString>("folder");    // the one the refusal names
    QTest::addColumn<bool>("secondAnswer"); // a good name after the refusal; else cancelled

    QTest::newRow("missing folder, then a good name") << "missing/ksv1300.exe"
                                                      << "$DIR/missing" << true;
    QTest::newRow("missing folders, then cancelled") << "a/b/ksv1300.exe"
                                                     << "$DIR/a/b" << false;
    QTest::newRow("a file where the folder should be") << "file.txt/ksv1300.exe"
                                                       << "$DIR/file.txt" << true;
}

void tst_UpdateFlow::saveDialogRefusesMissingFolder()
{
    // The dialog itself refuses the name and comes back: no download starts into a folder that
    // is not there, and no unidentified error follows.
    QFETCH(QString, refused);
    QFETCH(QString, folder);
    QFETCH(bool, secondAnswer);
    {
        // An empty file named file.txt, so the third row finds a file where its name expects a
        // folder.
        QFile file(m_dir->filePath("file.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerSave({true, m_dir->filePath(refused), 2});
    if (secondAnswer)
        m_dialogs->answerSave({true, m_dir->filePath("ksv1300.exe"), 1});
    const auto info = makeInfo();
    // Without the run option, no install question follows a good second name.
    info->setOptions(TWfiOptions{wfioDisplayUI});

    const LoopOutcome outcome = runInModalLoop([&] { return info->Execute(); });
    QCOMPARE(outcome.result, secondAnswer);
    QCOMPARE(boxes(), QStringList({downloadQuestion,
                                   box("Save As",
                                       expand("The folder \"" + folder +
                                              "\" does not exist.\rCheck the name and try again."),
                                       "exclamation", "OK")}));
    QCOMPARE(m_main.messages, QStringList());
    // The refusal brings the dialog back a second time; with no second answer queued, that one is
    // cancelled.
    QCOMPARE(m_dialogs->saves().size(), 2);
    // Back in the save folder, with the name and the filter the user chose.
    const SaveRequest& again = m_dialogs->saves().at(1);
    // The second dialog opens in the save folder with only the bare file name and keeps filter 2
    // from the first answer.
    QCOMPARE(again.folder, m_dir->path());
    QCOMPARE(again.fileName, QStringLiteral("ksv1300.exe"));
    QCOMPARE(again.filterIndex, 2);
    QVERIFY(again.pathMustExist);
    QCOMPARE(requestsFor("/files/"), secondAnswer ? 1 : 0);
    // QFileInfo reports a size of 0 for a missing file, so this also checks that nothing was
    // written after a cancel.
    QCOMPARE(QFileInfo(m_dir->filePath("ksv1300.exe")).size(),
             secondAnswer ? updateBody().size() : 0);
    // The refused folder is never created.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("missing")));
    QCOMPARE(partFiles(), QStringList());
}

void tst_UpdateFlow::targetCannotBeCreated_data()
{
    QTest::addColumn<QString>("saveAs");
    QTest::addColumn<QString>("message"); // its start

    QTest::newRow("a folder of that name")
        << "taken"
        << "Cannot create file \"$DIR/taken.EXE\". A folder of that name exists";
}

void tst_UpdateFlow::targetCannotBeCreated()
{
    QFETCH(QString, saveAs);
    QFETCH(QString, message);
    // A folder named taken.EXE, so "taken" saved with filter 1 collides with it.
    QDir(m_dir->path()).mkpath("taken.EXE");
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerSave({true, m_dir->filePath(saveAs), 1});
    const auto info = makeInfo();

    // The error leaves the flow and reaches the main error handler through the filter.
    const LoopOutcome outcome = runInModalLoop([&] { return info->Execute(); });
    // The error does not end the loop; exactly one message reaches m_main, nothing is requested,
    // no progress dialog appears and the folder is left as it was.
    QVERIFY(!outcome.loopEnded);
    QCOMPARE(m_main.messages.size(), 1);
    QVERIFY2(m_main.messages.first().startsWith(expand(message)),
             qPrintable(m_main.messages.first()));
    QCOMPARE(boxes(), QStringList{downloadQuestion});
    QCOMPARE(requestsFor("/files/"), 0);
    QCOMPARE(m_watcher->progressShown.size(), 0);
    QVERIFY(QFileInfo(m_dir->filePath("taken.EXE")).isDir());
    QCOMPARE(partFiles(), QStringList());
}

void tst_UpdateFlow::secondExecuteMakesNoPageRequest()
{
    m_server->setResponse("/kestrava.htm",
                          TestResponse::page(expand(releasePage(textReadMe)).toLatin1()));
    const auto info = makeInfo();
    // Each round answers Yes to the read-me question and Yes to the download, then leaves the Save
    // dialog unanswered, so it is cancelled.
    for (int i = 0; i < 2; ++i) {
        m_dialogs->answerMessage(MessageButton::Yes);
        m_dialogs->answerMessage(MessageButton::Yes);
        QVERIFY(!info->Execute()); // the Save dialog is cancelled
    }
    // The page is fetched once and kept, while the read-me is fetched again on each round; the
    // wait window shows "Checking" only once.
    QCOMPARE(requestsFor("/kestrava.htm"), 1);
    QCOMPARE(requestsFor("/readme.txt"), 2);
    QCOMPARE(boxes(),
             QStringList({readMeQuestion, downloadQuestion, readMeQuestion, downloadQuestion}));
    QCOMPARE(m_watcher->readMeTexts, QStringList({readMeShown, readMeShown}));
    QCOMPARE(m_watcher->waitTexts, QStringList({"Checking For Update...", "Retrieving ReadMe...",
                                                "Retrieving ReadMe..."}));
    QVERIFY(info->Active());
}

void tst_UpdateFlow::downloadUpdateIntoFolder()
{
    const auto info = makeInfo();
    // The trailing slash names a folder, so the file name comes from the update's URL.
    QVERIFY(info->DownloadUpdate(m_dir->path() + "/"));
    QCOMPARE(info->downloadPath(), m_dir->filePath("ksv1300.exe"));
    QCOMPARE(QFileInfo(info->downloadPath()).size(), updateBody().size());
    QCOMPARE(m_watcher->progressTitles, QStringList{"Downloading Update"});
    // The component is not active yet, so the page is fetched before the download.
    QCOMPARE(requestsFor("/kestrava.htm"), 1); // not active yet: the page first
}

void tst_UpdateFlow::downloadLiftsThePageLimits()
{
    // Longer than a page may take, larger than a page may be.
    TestResponse slow = TestResponse::generated(60);
    slow.mode = TestResponse::Mode::Trickle;
    slow.trickleIntervalMs = 10;
    m_server->setResponse("/slow.bin", slow);
    m_server->setResponse("/large.bin", TestResponse::generated(TWebFileInfo::maxPageSize + 1));
    const auto info = makeInfo();
    // GetInfo makes the component active first, so the downloads below need no page.
    QVERIFY(info->GetInfo());
    // A second limit of 200 ms is well below the time 60 bytes take at 10 ms each, yet the
    // download completes; the large file likewise exceeds maxPageSize and still arrives whole.
    info->setRequestTimeouts(5000, 200);

    QVERIFY2(info->DownloadFile(m_server->url("/slow.bin"), m_dir->filePath("slow.bin"), "Slow"),
             qPrintable(info->LastError()));
    QCOMPARE(QFileInfo(m_dir->filePath("slow.bin")).size(), 60);
    QVERIFY2(info->DownloadFile(m_server->url("/large.bin"), m_dir->filePath("large.bin"), "Large"),
             qPrintable(info->LastError()));
    QCOMPARE(QFileInfo(m_dir->filePath("large.bin")).size(), TWebFileInfo::maxPageSize + 1);

    // A page afterwards keeps its own limits.
    m_server->setResponse("/kestrava.htm", TestResponse::generated(TWebFileInfo::maxPageSize + 1));
    info->setRequestTimeouts(10000, 20000);
    // Marking the component inactive makes GetInfo fetch the page again, which now exceeds the
    // page size limit and fails.
    info->setActive(false);
    QVERIFY(!info->GetInfo());
    QVERIFY2(info->LastError().startsWith("The response from 127.0.0.1:"),
             qPrintable(info->LastError()));
}

void tst_UpdateFlow::progress_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<TestResponse>("response");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<int>("lastBar"); // -1: a busy bar

    TestResponse whole = TestResponse::generated(1500000);
    // The bar reaches 100 when all 1,500,000 bytes arrive; DropMidBody stops at 750,000, giving
    // 50.
    QTest::newRow("1,500,000 bytes")
        << "en_US" << whole << true << "1,500,000 of 1,500,000 bytes received." << 100;
    TestResponse half = whole;
    half.mode = TestResponse::Mode::DropMidBody; // stops after 750,000 bytes
    QTest::newRow("half of 1,500,000 bytes")
        << "en_US" << half << false << "750,000 of 1,500,000 bytes received." << 50;
    // The expected text keeps comma grouping under de_DE too.
    QTest::newRow("half of 1,500,000 bytes, de_DE")
        << "de_DE" << half << false << "750,000 of 1,500,000 bytes received." << 50;
    TestResponse chunked = whole;
    chunked.framing = TestResponse::Framing::Chunked;
    // Without a Content-Length the size is reported as 0, the text omits "of", and the bar is a
    // busy bar with a minimum and maximum of 0.
    QTest::newRow("no size announced, chunked")
        << "en_US" << chunked << true << "1,500,000 bytes received." << -1;
    TestResponse untilClose = whole;
    untilClose.framing = TestResponse::Framing::UntilClose;
    QTest::newRow("no size announced, until close")
        << "de_DE" << untilClose << true << "1,500,000 bytes received." << -1;
}

void tst_UpdateFlow::progress()
{
    QFETCH(QString, locale);
    QFETCH(TestResponse, response);
    QFETCH(bool, whole);
    QFETCH(QString, lastText);
    QFETCH(int, lastBar);
    // Each row sets its own default locale before the download.
    QLocale::setDefault(QLocale(locale));
    m_server->setResponse("/big.bin", response);
    const auto info = makeInfo();

    struct Step
    {
        qint32 received;
        qint32 size;
        QString text;
        int bar;
        bool busy;
    };
    QList<Step> steps;
    QStringList faults;
    connect(info.get(), &TWebFileInfo::OnDownloadProgress, this,
            [&](TWebFileInfo* sender, qint32 received, qint32 size) {
                // Each report records the dialog's text and bar as they stand at that moment, then
                // checks that the dialog already shows this report's numbers.
                const TWebDlProgress* dialog = m_watcher->progress();
                if (sender != info.get() || !dialog) {
                    faults << "no dialog or wrong sender";
                    return;
                }
                const QProgressBar* bar = dialog->pbarProgress;
                steps.append({received, size, dialog->lblProgress->text(), bar->value(),
                              bar->minimum() == 0 && bar->maximum() == 0});
                // The dialog shows this piece already.
                const QString expected = size > 0
                                             ? QStringLiteral("%1 of %2 bytes received.")
                                                   .arg(NumberFormat::FormatThousands(received),
                                                        NumberFormat::FormatThousands(size))
                                             : QStringLiteral("%1 bytes received.")
                                                   .arg(NumberFormat::FormatThousands(received));
                if (steps.last().text != expected)
                    faults << steps.last().text;
                // Computed in 64 bits so received × 100 cannot overflow 32 bits: 750000 × 100 /
                // 1500000 gives 50.
                if (size > 0 && bar->value() != int(qint64(received) * 100 / size))
                    faults << QStringLiteral("bar %1 at %2").arg(bar->value()).arg(received);
            });

    const QString file = m_dir->filePath("big.bin");
    QCOMPARE(info->DownloadFile(m_server->url("/big.bin"), file, "Downloading Update"), whole);
    QCOMPARE(faults, QStringList());
    QVERIFY(steps.size() > 1);
    QCOMPARE(steps.last().text, lastText);
    // The reported size is 1500000 only with Length framing; the other framings report 0.
    QCOMPARE(steps.last().size, response.framing == TestResponse::Framing::Length ? 1500000 : 0);
    if (lastBar < 0) {
        QVERIFY(steps.last().busy);
    } else {
        QCOMPARE(steps.last().bar, lastBar);
        // On the way up, and never back.
        QVERIFY(std::is_sorted(steps.cbegin(), steps.cend(),
                               [](const Step& a, const Step& b) { return a.bar < b.bar; }));
    }
    // A cut download leaves no file, and its error gives the byte counts unformatted.
    QCOMPARE(QFileInfo::exists(file), whole);
    if (whole)
        QCOMPARE(QFileInfo(file).size(), 1500000);
    else
        QVERIFY2(info->LastError().endsWith("closed after 750000 of 1500000 bytes"),
                 qPrintable(info->LastError()));
    QCOMPARE(partFiles(), QStringList());
}

void tst_UpdateFlow::progressDialog()
{
    struct Shown
    {
        QString caption;
        QSize client;
        Qt::WindowFlags flags;
        bool applicationModal = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        Qt::CursorShape barCursor = Qt::ArrowCursor;
        QFont font;
        QStringList controls;
        QPoint centreOffset;
        QStringList tabOrder; // from the bar on
    } shown;
    m_watcher->onProgressShown = [&](TWebDlProgress* dialog) {
        shown.caption = dialog->windowTitle();
        shown.client = dialog->size();
        shown.flags = dialog->windowFlags();
        shown.applicationModal = dialog->windowModality() == Qt::ApplicationModal;
        shown.cursor = dialog->cursor().shape();
        shown.barCursor = dialog->pbarProgress->cursor().shape();
        shown.font = dialog->font();
        // Each direct child is written as its name and geometry, its label text (except
        // lblProgress, which changes as data arrive), its alignment, button text, bar range and
        // whether its font differs from the dialog's.
        for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect g = control->geometry();
            QString line = QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(control->objectName())
                               .arg(g.x())
                               .arg(g.y())
                               .arg(g.width())
                               .arg(g.height());
            // The progress text changes as data arrive: the watcher took it at the showing.
            if (const auto* label = qobject_cast<QLabel*>(control);
                label && label != dialog->lblProgress)
                line += QStringLiteral(" \"%1\"").arg(label->text());
            if (const auto* label = qobject_cast<QLabel*>(control))
                line += QStringLiteral(" %1").arg(int(label->alignment()));
            if (const auto* button = qobject_cast<QPushButton*>(control))
                line += QStringLiteral(" \"%1\"").arg(button->text());
            if (const auto* bar = qobject_cast<QProgressBar*>(control))
                line += QStringLiteral(" %1..%2").arg(bar->minimum()).arg(bar->maximum());
            if (control->font() != dialog->font())
                line += QStringLiteral(" own font");
            shown.controls << line;
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame's centre must lie within one pixel of the centre of the primary screen.
        shown.centreOffset = dialog->frameGeometry().center() - screen.center();
        // Walks the focus chain from the bar until it returns to the dialog; "*" marks controls
        // that take Tab focus, which only Cancel does.
        for (QWidget* w = dialog->pbarProgress; w != dialog; w = w->nextInFocusChain())
            shown.tabOrder << w->objectName() + (w->focusPolicy() & Qt::TabFocus ? "*" : "");
    };
    const auto info = makeInfo();
    QVERIFY(info->DownloadFile(m_server->url("/files/ksv1300.exe"), m_dir->filePath("f.exe"),
                               "Downloading Update"));

    QCOMPARE(shown.caption, QStringLiteral("Download Progress"));
    QCOMPARE(shown.client, QSize(272, 123));
    QVERIFY(!(shown.flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(shown.flags & Qt::WindowSystemMenuHint));
    QVERIFY(shown.applicationModal);
    QCOMPARE(shown.cursor, Qt::WaitCursor);
    QCOMPARE(shown.barCursor, Qt::WaitCursor);
    QCOMPARE(shown.font.family(), QStringLiteral("Arial"));
    QCOMPARE(shown.font.pixelSize(), 12);
    const int centred = int(Qt::AlignCenter);
    QCOMPARE(
        shown.controls,
        QStringList(
            {"pbarProgress 36,40 200x14 0..100",
             QStringLiteral("lblDownloading 2,10 268x18 \"Downloading Update\" %1").arg(centred),
             QStringLiteral("lblProgress 2,60 268x22 %1").arg(centred),
             "btnCancel 102,94 68x22 \"&Cancel\""}));
    QCOMPARE(m_watcher->progressAtShow, QStringList{"\"\" 0"}); // empty text, bar at 0
    QVERIFY(qAbs(shown.centreOffset.x()) <= 1 && qAbs(shown.centreOffset.y()) <= 1);
    QCOMPARE(shown.tabOrder,
             QStringList({"pbarProgress", "lblDownloading", "lblProgress", "btnCancel*"}));
    QCOMPARE(m_watcher->progressResults, QList<int>{TWebFileInfo::mrOk});
    QVERIFY(m_watcher->allGone());

    // Neither Esc nor closing the window ends it: only the end of the download does.
    TestResponse slow = TestResponse::page(updateBody().left(400));
    slow.mode = TestResponse::Mode::Trickle;
    slow.trickleIntervalMs = 1;
    m_server->setResponse("/slow.exe", slow);
    bool stayed = false;
    m_watcher->onProgressShown = [&](TWebDlProgress* dialog) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->close();
        // True only if the dialog is still visible and the client still busy after both attempts.
        stayed = dialog->isVisible() && info->httpClient()->busy();
    };
    QVERIFY(info->DownloadFile(m_server->url("/slow.exe"), m_dir->filePath("slow.exe"), "Slow"));
    QVERIFY(stayed);
    QCOMPARE(m_watcher->progressResults, QList<int>({TWebFileInfo::mrOk, TWebFileInfo::mrOk}));
}

void tst_UpdateFlow::readMeWindow()
{
    m_server->setResponse("/kestrava.htm",
                          TestResponse::page(expand(releasePage(textReadMe)).toLatin1()));
    m_server->setResponse("/readme.txt",
                          TestResponse::page(QByteArray("one\r\ntwo\rthree\nfour\0hidden", 27)));
    struct Shown
    {
        QString caption;
        QSize client;
        Qt::WindowFlags flags;
        QPoint centreOffset;
        QRect memo;
        bool bothBars = false;
        bool wraps = true;
        QFont font;
        QFont memoFont;
        QRect button;
        QString buttonText;
    } shown;
    m_watcher->onReadMeShown = [&](ReadMeForm* form) {
        shown.caption = form->windowTitle();
        shown.client = form->size();
        shown.flags = form->windowFlags();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        shown.centreOffset = form->frameGeometry().center() - screen.center();
        shown.memo = form->memo()->geometry();
        shown.bothBars = form->memo()->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
                         form->memo()->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
        shown.wraps = form->memo()->lineWrapMode() != QPlainTextEdit::NoWrap;
        shown.font = form->font();
        shown.memoFont = form->memo()->font();
        shown.button = form->okButton()->geometry();
        shown.buttonText = form->okButton()->text();
    };
    const auto info = makeInfo();

    // With false, the read-me is shown without asking first.
    QVERIFY(info->ShowReadMe(false));
    QVERIFY(m_dialogs->messages().isEmpty()); // nothing asked
    QCOMPARE(m_watcher->waitTexts, QStringList({"Checking For Update...", "Retrieving ReadMe..."}));
    QCOMPARE(m_watcher->readMeTexts, QStringList{"one\ntwo\nthree\nfour"});
    QCOMPARE(m_watcher->readMeResults, QList<int>{TWebFileInfo::mrOk});

    // Four fifths of the screen, outer size: the frame of the component's windows around the
    // client area, and the controls placed against the outer size.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Worked example on a 1920×1080 screen: the outer size is 1536×864, the client area 1530×838,
    // the memo 1511×784 at 10,10, and the button at 734,808.
    const QSize outer(screen.width() * 4 / 5, screen.height() * 4 / 5);
    QCOMPARE(shown.caption, QStringLiteral("Read Me"));
    QCOMPARE(shown.client, outer - QSize(6, 26));
    QVERIFY(!(shown.flags & Qt::WindowCloseButtonHint));
    QVERIFY(qAbs(shown.centreOffset.x()) <= 1 && qAbs(shown.centreOffset.y()) <= 1);
    QCOMPARE(shown.memo, QRect(10, 10, outer.width() - 25, outer.height() - 80));
    QVERIFY(shown.bothBars);
    QVERIFY(!shown.wraps);
    QCOMPARE(shown.button, QRect(outer.width() / 2 - 34, outer.height() - 56, 68, 22));
    QCOMPARE(shown.buttonText, QStringLiteral("&Ok"));
    for (const QFont& font : {shown.font, shown.memoFont}) {
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pixelSize(), 12);
    }
    QVERIFY(m_watcher->allGone());

    // No read-me at all: nothing is asked or shown.
    m_server->setResponse("/kestrava.htm", TestResponse::page(expand(releasePage()).toLatin1()));
    // Marking the component inactive makes ShowReadMe fetch the page again; the new page names no
    // read-me, so it returns false and shows nothing.
    info->setActive(false);
    QVERIFY(!info->ShowReadMe(true));
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(m_watcher->readMeTexts.size(), 1);
}

void tst_UpdateFlow::readMeCharacterSets_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("shown");

    const QString cafe = QStringLiteral("Caf\u00e9 au lait\n\u00c9t\u00e9");
    // Decoded as PageText decodes, with line endings made newlines and the trailing CRLF dropped.
    QTest::newRow("Latin-1") << QByteArray("Caf\xe9 au lait\r\n\xc9t\xe9")
                             << QByteArray("text/plain") << cafe;
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9 au lait\r\n\xc3\x89t\xc3\xa9")
                           << QByteArray("text/plain") << cafe;
    QTest::newRow("Windows-1252") << QByteArray("\x93Kestrava\x94 \x80 5\r\n")
                                  << QByteArray("text/plain")
                                  << QStringLiteral("\u201cKestrava\u201d \u20ac 5");
    QTest::newRow("declared by Content-Type")
        << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QByteArray("text/plain; charset=windows-1251")
        << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
}

void tst_UpdateFlow::readMeCharacterSets()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, shown);
    m_server->setResponse("/kestrava.htm",
                          TestResponse::page(expand(releasePage(textReadMe)).toLatin1()));
    TestResponse readMe = TestResponse::page(body);
    readMe.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    m_server->setResponse("/readme.txt", readMe);
    const auto info = makeInfo();
    QVERIFY(info->ShowReadMe(false));
    QCOMPARE(m_watcher->readMeTexts, QStringList{shown});
}

void tst_UpdateFlow::updateStartsForReal_data()
{
    QTest::addColumn<QByteArray>("body"); // "$OUT" stands for the file the program writes
    QTest::addColumn<QByteArray>("runParams");
    QTest::addColumn<bool>("program");
    QTest::addColumn<QByteArray>("written"); // what the program writes, when it is one

    // The script writes each argument on its own line to a side file and then moves it into place,
    // so the file appears complete once it exists.
    QTest::newRow("script")
        << QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '$OUT.part' && mv '$OUT.part' '$OUT'\n")
        << QByteArray("/S /D=$OUT") << true << QByteArray("/S\n/D=$OUT\n");
    QFile touch(QStringLiteral("/usr/bin/touch"));
    QVERIFY(touch.open(QIODevice::ReadOnly));
    // A real executable read from disk, run with "$OUT" as its only argument, creates the file.
    QTest::newRow("ELF program") << touch.readAll() << QByteArray("$OUT") << true << QByteArray();
    QTest::newRow("zipped file") << QByteArray("PK\x03\x04 an archive, not a program")
                                 << QByteArray("$OUT") << false << QByteArray();
    // The text begins with "# !", not "#!", so it is no script and goes to the opener.
    QTest::newRow("text naming a shell")
        << QByteArray("# !/bin/sh is no program\n") << QByteArray("$OUT") << false << QByteArray();
}

void tst_UpdateFlow::updateStartsForReal()
{
    // The desktop itself, not a stand-in: a program starts as a real process with RunParams as
    // its arguments, anything else goes to the desktop's opener (here a recorder of addresses).
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, runParams);
    QFETCH(bool, program);
    QFETCH(QByteArray, written);
    // Dropping the recording shell here lets the flow reach the desktop itself.
    m_shell.reset();
    UrlRecorder opened;
    // File URLs go to the recorder; the scope guard unregisters it even when a check fails and
    // leaves the test early.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "record");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });

    const QByteArray out = QFile::encodeName(m_dir->filePath("ran.txt"));
    m_server->setResponse("/kestrava.htm",
                          TestResponse::page(TestHttpServer::versionPage(
                              {{"version", "1.3.00"},
                               {"url", m_server->url("/files/update").toLatin1()},
                               {"runparams", QByteArray(runParams).replace("$OUT", out)}})));
    m_server->setResponse("/files/update",
                          TestResponse::page(QByteArray(body).replace("$OUT", out)));
    const QString target = m_dir->filePath("update");
    m_dialogs->answerMessage(MessageButton::Yes);
    m_dialogs->answerMessage(MessageButton::Yes);
    // Filter 3 is All Files, so the name "update" gets no extension.
    m_dialogs->answerSave({true, target, 3});
    const auto info = makeInfo();
    // Without the exit option the application keeps running and the install question has no
    // closing sentence.
    info->setOptions(TWfiOptions{wfioDisplayUI, wfioRunUpdate});

    QVERIFY(info->Execute());
    QCOMPARE(boxes(), QStringList({downloadQuestion, installQuestion}));
    const QFileDevice::Permissions permissions = QFile::permissions(target);
    if (program) {
        // The program runs as its own process, so its output is waited for for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QFile::decodeName(out)), 10000);
        if (!written.isEmpty()) {
            QFile result(QFile::decodeName(out));
            QVERIFY(result.open(QIODevice::ReadOnly));
            QCOMPARE(result.readAll(), QByteArray(written).replace("$OUT", out));
        }
        // The owner's execute bit is set only for a program, and group and others never get it.
        QVERIFY(permissions.testFlag(QFileDevice::ExeOwner));
        QCOMPARE(opened.urls, QList<QUrl>());
    } else {
        QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
        QVERIFY(!permissions.testFlag(QFileDevice::ExeOwner));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(out)));
    }
    // For the user only.
    QVERIFY(!permissions.testFlag(QFileDevice::ExeGroup));
    QVERIFY(!permissions.testFlag(QFileDevice::ExeOther));
}

int main(int argc, char* argv[])
{
    // Application comes first, so the test object and the message texts can use its title and
    // exception handler.
    Application app(argc, argv);
    // The network code built in; tst_NetworkModule loads it as the program does.
    HttpCli::setNetworkBuiltIn(&kestravaNewHttpNetwork);
    // The title must match the title constant the expected boxes use.
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_UpdateFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_UpdateFlow.moc"
