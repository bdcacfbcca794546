/*
 * Drives the update-check component TWebFileInfo against a local test HTTP server, with scripted
 * message boxes and an application-wide event filter standing in for the user. init() gives every
 * test a fresh server, dialog script and wait-window watcher, and cleanup() drops them again, so
 * counts of requests, boxes and showings start at zero in each test. makeInfo() configures a
 * component as the program does, but aims it at the test server with short request limits. Each
 * test runs GetInfo() synchronously and compares its results, LastError, status boxes, wait-window
 * snapshots and the server's request log. Errors that leave a check reach the recording handler
 * through Application::guard.
 */
#include "ScriptedDialogs.h"
#include "TestHttpServer.h"
#include "platform/Application.h"
#include "platform/HttpCli.h"
#include "platform/QtHttpNetwork.h"
#include "update/WebFileInfo.h"

#include <QLabel>
#include <QMetaProperty>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <functional>

// Lets TestResponse values be stored in QTest data columns and read back with QFETCH in the
// data-driven tests.
Q_DECLARE_METATYPE(TestResponse)

namespace {

// Must equal the title set in main(): statusBoxes() and several checks pick out boxes by this
// caption.
const QString title = QStringLiteral("Kestrava, 1.2.00");

// Stands in for the main window's error handler.
class RecordingHandler : public ExceptionHandler
{
public:
    // Only stores the message text, so tests can compare what reached the main handler without any
    // dialog being shown.
    void handleException(QObject*, const Exception& error) override
    {
        messages.append(error.message());
    }
    // Cleared in init(); within a test it keeps growing with each guarded error, which is why
    // malformedDate expects two entries after two checks.
    QStringList messages;
};

// Watches every showing of the wait window and can act while it is up.
class WaitWatcher : public QObject
{
public:
    // Snapshot of a wait window taken at the moment it is shown. The window is held by QPointer so
    // that allGone() can tell later whether the dialog was destroyed.
    struct Showing
    {
        QPointer<QDialog> window;
        QString caption;
        QString text;
        bool applicationModal = false;
        Qt::WindowFlags flags;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        QRect labelGeometry;
        Qt::Alignment alignment;
        QFont labelFont;
    };

    // Installed on the application object, so Show events of every dialog pass through
    // eventFilter(). The destructor removes it, which stops the previous test's watcher from
    // recording the next test's windows.
    WaitWatcher() { qApp->installEventFilter(this); }
    ~WaitWatcher() override { qApp->removeEventFilter(this); }

    // Reacts only to Show events of dialogs titled "Please Wait". It always returns false, so the
    // event still reaches the dialog and the window behaves as it would unwatched.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(object);
        if (event->type() != QEvent::Show || !dialog ||
            dialog->windowTitle() != QLatin1String("Please Wait"))
            return false;
        Showing s;
        s.window = dialog;
        s.caption = dialog->windowTitle();
        s.applicationModal = dialog->windowModality() == Qt::ApplicationModal;
        s.flags = dialog->windowFlags();
        s.cursor = dialog->cursor().shape();
        // The label fields stay default when the dialog has no QLabel child; with several labels,
        // the first one findChild returns is used.
        if (const auto* label = dialog->findChild<QLabel*>()) {
            s.text = label->text();
            s.labelGeometry = label->geometry();
            s.alignment = label->alignment();
            s.labelFont = label->font();
        }
        shows.append(s);
        // The callback is posted with a zero timer and the dialog as context. It therefore runs
        // from inside the wait loop once the window is up, and it is dropped if the dialog is
        // destroyed first. It fires again on every showing, including the showings after a
        // redirect.
        if (whileShown)
            QTimer::singleShot(0, dialog, [this, dialog] { whileShown(dialog); });
        return false;
    }

    // True when no wait window is left, shown or not.
    bool allGone() const
    {
        // Flushes pending deleteLater calls first. A wait window scheduled for deletion is then
        // really destroyed and its QPointer null; without this, such a window would still count as
        // left over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With no recorded showings the loop does nothing and the result is true.
        for (const Showing& s : shows) {
            if (s.window)
                return false;
        }
        return true;
    }

    QList<Showing> shows;
    std::function<void(QDialog*)> whileShown;
};

// The default version 1.3.00 is newer than the configured current version 1.2.00, so readsThePage
// expects IsNewVersion() to be true for this page.
QByteArray releasePage(const QByteArray& version = "1.3.00",
                       const QByteArray& url = "http://dl.quorvane.com/files/ksv1300.exe")
{
    return TestHttpServer::versionPage({{"name", "Kestrava"},
                                        {"version", version},
                                        {"date", "May 3, 2004"},
                                        {"url", url},
                                        {"readme", "http://www.quorvane.com/readme.txt"},
                                        {"runparams", "/S"},
                                        {"author", "Quorvane"},
                                        {"email", "info@quorvane.com"}});
}

// Every result that is not empty, as "Property=value".
QStringList results(const TWebFileInfo& info)
{
    // Gives the non-empty string results in a fixed order, so tests compare one list instead of
    // many fields. ProductDate comes last and only when it is not 0; it is written as a plain
    // number.
    QStringList out;
    const std::pair<const char*, QString> fields[] = {
        {"DownloadURL", info.DownloadURL()},
        {"ProductName", info.ProductName()},
        {"ProductAuthor", info.ProductAuthor()},
        {"ProductAuthorEMail", info.ProductAuthorEMail()},
        {"ProductDateStr", info.ProductDateStr()},
        {"ProductReadMe", info.ProductReadMe()},
        {"ProductReadMeExt", info.ProductReadMeExt()},
        {"ProductVersion", info.ProductVersion()},
        {"RunParams", info.RunParams()},
    };
    for (const auto& [name, value] : fields) {
        if (!value.isEmpty())
            out << QString::fromLatin1(name) + u'=' + value;
    }
    if (info.ProductDate() != 0)
        out << QStringLiteral("ProductDate=%1").arg(info.ProductDate());
    return out;
}

// Listening on port 0 lets the system pick a free port. The probe is destroyed on return, so that
// port has no listener when failedRequests connects to it in its "connection refused" row.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// QtTest runs the private slots in declaration order: initTestCase once, then init and cleanup
// around each test. A slot's "_data" partner feeds it one row per run.
class tst_WebFileInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void propertiesInOrderWithDefaults();
    void optionsAlwaysHoldDisplayUI_data();
    void optionsAlwaysHoldDisplayUI();
    void homeUrlRules_data();
    void homeUrlRules();
    void programConfiguration();
    void uiFontFollowsOwnerWhenRead();

    void readsThePage();
    void activeCheckMakesNoRequest();
    void missingSettings_data();
    void missingSettings();
    void onlyAuthorEMailTagRuns();
    void failedRequests_data();
    void failedRequests();
    void waitWindowIgnoresEscAndClose();
    void redirectOnce();
    void redirectToFailingPage();
    void redirectChains_data();
    void redirectChains();
    void wholeCheckHasOneDeadline_data();
    void wholeCheckHasOneDeadline();
    void pageCharacterSets_data();
    void pageCharacterSets();
    void malformedDate_data();
    void malformedDate();
    void filterPassesOtherErrorsOnce();
    void clientErrorEndsTheWait();
    void filterWithoutSavedHandler();
    void throughProxy();
    void secureHomeUrl();

private:
    // The owner is passed to the component's constructor; uiFontFollowsOwnerWhenRead gives it a
    // widget so the owner-font rules can be checked.
    std::unique_ptr<TWebFileInfo> makeInfo(QObject* owner = nullptr);
    // Lists only the status-code boxes (application title, no icon), so boxes from other paths do
    // not count.
    QList<MessageRequest> statusBoxes() const;

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<WaitWatcher> m_watcher;
    // Outlives every test. init() clears it and installs it again as the main exception handler,
    // because some tests replace or clear that handler.
    RecordingHandler m_main;
};

void tst_WebFileInfo::initTestCase()
{
    // Fixes the default locale, so locale-dependent parsing and text come out the same on any
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Needed only by secureHomeUrl, whose TLS server presents the test certificate.
    TestHttpServer::trustTestCertificate();
}

void tst_WebFileInfo::init()
{
    // A new server per test keeps requestCount() and requests() local to that test; readsThePage
    // expects exactly one request.
    m_server = std::make_unique<TestHttpServer>();
    m_server->setResponse("/kestrava.htm", TestResponse::page(releasePage()));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_watcher = std::make_unique<WaitWatcher>();
    m_main.messages.clear();
    Application::instance()->setExceptionHandler(&m_main);
}

void tst_WebFileInfo::cleanup()
{
    // The handler is cleared before the component's test objects go away, so that no later test
    // starts with this test's handler or filter in front.
    Application::instance()->setExceptionHandler(nullptr);
    m_watcher.reset();
    m_dialogs.reset();
    m_server.reset();
}

std::unique_ptr<TWebFileInfo> tst_WebFileInfo::makeInfo(QObject* owner)
{
    auto info = std::make_unique<TWebFileInfo>(owner);
    // Takes the program's tags, font and options first. Only the home address is then replaced
    // with one on the test server, keeping the configured path and query.
    configureProgramWebFileInfo(*info);
    info->setHomeURL(m_server->url("/kestrava.htm?ref=ksv1200upd"));
    // Short request limits, so the stall and trickle rows of failedRequests end quickly; tests
    // that need slow pages to succeed raise them again.
    info->setRequestTimeouts(300, 1500);
    return info;
}

QList<MessageRequest> tst_WebFileInfo::statusBoxes() const
{
    QList<MessageRequest> boxes;
    // Missing-settings boxes (Exclamation), the "Exception" box and plain error boxes are all
    // skipped here.
    for (const MessageRequest& box : m_dialogs->messages()) {
        if (box.caption == title && box.icon == MessageIcon::None)
            boxes.append(box);
    }
    return boxes;
}

void tst_WebFileInfo::propertiesInOrderWithDefaults()
{
    TWebFileInfo info;
    const QMetaObject& meta = TWebFileInfo::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() skips the properties TWebFileInfo inherits from QObject, so
    // only its own are listed, in declaration order.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QString::fromLatin1(meta.property(i).name());
    QCOMPARE(names, QStringList(
                        {"Active",         "CurrentVersion", "DateFormat",         "DownloadURL",
                         "HomeURL",        "InfoTags",       "LastError",          "Options",
                         "ProductName",    "ProductAuthor",  "ProductAuthorEMail", "ProductDate",
                         "ProductDateStr", "ProductReadMe",  "ProductReadMeExt",   "ProductVersion",
                         "ProxyHost",      "ProxyPort",      "RunParams",          "UIFont",
                         "UIOwnerFont",    "VersionFormat"}));
    // Active is not a stored property, and LastError can be read but not written.
    QVERIFY(!meta.property(meta.indexOfProperty("Active")).isStored());
    QVERIFY(!meta.property(meta.indexOfProperty("LastError")).isWritable());

    QCOMPARE(info.Active(), false);
    QCOMPARE(info.DateFormat(), wfidDFSDate);
    QCOMPARE(info.VersionFormat(), wfivBuildNumber);
    QCOMPARE(info.Options().toByte(), quint8(30));
    QCOMPARE(info.ProxyPort(), 80);
    QCOMPARE(info.UIOwnerFont(), true);
    // Without an owner window, UIOwnerFont true yields a default-constructed QFont.
    QCOMPARE(info.UIFont(), QFont()); // no owner window: the stored default font
    QVERIFY(info.InfoTags().allEmpty());
    QVERIFY(info.CurrentVersion().isEmpty() && info.HomeURL().isEmpty() &&
            info.LastError().isEmpty() && info.ProxyHost().isEmpty());
    QCOMPARE(results(info), QStringList());
    QVERIFY(info.httpClient() == nullptr);

    // Writing true is ignored: Active only turns true through a successful check.
    info.setActive(true);
    QCOMPARE(info.Active(), false);
}

void tst_WebFileInfo::optionsAlwaysHoldDisplayUI_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");

    // Whatever is written, DisplayUI is added. The rows 0→2 and 28→30 show that its bit has the
    // value 2, while the other bits are kept as written.
    QTest::newRow("empty set") << 0 << 2;
    QTest::newRow("overwrite only") << 1 << 3;
    QTest::newRow("default") << 30 << 30;
    QTest::newRow("all five") << 31 << 31;
    QTest::newRow("without DisplayUI") << 28 << 30;
}

void tst_WebFileInfo::optionsAlwaysHoldDisplayUI()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    TWebFileInfo info;
    info.setOptions(TWfiOptions::fromByte(quint8(written)));
    QCOMPARE(int(info.Options().toByte()), stored);
    QVERIFY(info.Options().contains(wfioDisplayUI));
}

void tst_WebFileInfo::homeUrlRules_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("http") << "http://www.quorvane.com/kestrava.htm" << true;
    // The scheme is matched without regard to case.
    QTest::newRow("HTTP in capitals") << "HTTP://WWW.QUORVANE.COM/KESTRAVA.HTM" << true;
    // Only the scheme prefix is checked, so the scheme with nothing after it still passes.
    QTest::newRow("scheme alone") << "http://" << true;
    QTest::newRow("https") << "https://www.quorvane.com/kestrava.htm" << true;
    QTest::newRow("HTTPS in capitals") << "HTTPS://www.quorvane.com/" << true;
    QTest::newRow("ftp") << "ftp://www.quorvane.com/kestrava.htm" << false;
    QTest::newRow("file") << "file:///tmp/kestrava.htm" << false;
    // Rejected because the text is shorter than the scheme prefix.
    QTest::newRow("shorter than the scheme") << "http:/" << false;
    QTest::newRow("https cut short") << "https:/" << false;
    QTest::newRow("no scheme") << "www.quorvane.com/kestrava.htm" << false;
    // A leading blank is not skipped, so the prefix no longer matches.
    QTest::newRow("blank first") << " http://www.quorvane.com/" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_WebFileInfo::homeUrlRules()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    const auto info = makeInfo();
    // A successful check first, so that Active is true and HomeURL holds a valid address. An
    // accepted address then resets Active, while a rejected one leaves both the address and Active
    // as they were.
    QVERIFY(info->GetInfo());
    const QString before = info->HomeURL();

    info->setHomeURL(url);
    QCOMPARE(info->HomeURL(), accepted ? url : before);
    QCOMPARE(info->Active(), !accepted);
    // A rejected address is dropped silently, with no message box.
    QVERIFY(m_dialogs->messages().isEmpty());
}

void tst_WebFileInfo::programConfiguration()
{
    TWebFileInfo info;
    configureProgramWebFileInfo(info);
    QCOMPARE(info.objectName(), QStringLiteral("WebFileInfo"));
    QCOMPARE(info.CurrentVersion(), QStringLiteral("1.2.00"));
    QCOMPARE(info.HomeURL(), QStringLiteral("http://www.quorvane.com/kestrava.htm?ref=ksv1200upd"));
    TWfiTags tags;
    tags.AuthorTag = "author";
    tags.AuthorEMailTag = "email";
    tags.DateTag = "date";
    tags.DownloadTag = "url";
    tags.ProductNameTag = "name";
    tags.ReadMeTag = "readme";
    tags.RedirectTag = "redirect";
    tags.RunParamsTag = "runparams";
    tags.VersionTag = "version";
    tags.Sha256Tag = "sha256";
    // Compared as a whole struct, so every tag field, Sha256Tag included, must match the program's
    // configuration.
    QVERIFY(info.InfoTags() == tags);
    QCOMPARE(info.Options().toByte(), quint8(30));
    // The program sets its own font, so the owner's font is not followed.
    QCOMPARE(info.UIOwnerFont(), false);
    const QFont font = info.UIFont();
    QCOMPARE(font.family(), QStringLiteral("Arial"));
    QCOMPARE(font.pixelSize(), 12);
    QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.fixedPitch());
    QCOMPARE(info.ProxyPort(), 80);
    QCOMPARE(info.VersionFormat(), wfivBuildNumber);
    QCOMPARE(info.DateFormat(), wfidDFSDate);
}

void tst_WebFileInfo::uiFontFollowsOwnerWhenRead()
{
    QWidget owner;
    QFont ownerFont(QStringLiteral("Courier"));
    ownerFont.setPixelSize(20);
    owner.setFont(ownerFont);
    auto info = makeInfo(&owner);
    info->setUIOwnerFont(true);
    // With UIOwnerFont true, reading the property copies the owner's font as it is at that moment.
    const QFont stored = info->UIFont(); // copies the owner's font
    QCOMPARE(stored.family(), ownerFont.family());
    QCOMPARE(stored.pixelSize(), 20);

    // Building the window does not read the property: a later owner font is not taken.
    QFont laterFont = ownerFont;
    laterFont.setPixelSize(30);
    owner.setFont(laterFont);
    QVERIFY(info->GetInfo());
    // The wait window shows the 20-pixel font stored when the property was last read, not the
    // owner's current 30-pixel font.
    QCOMPARE(m_watcher->shows.value(0).labelFont.pixelSize(), 20);
    // Reading the property again picks up the owner's newer font.
    QCOMPARE(info->UIFont().pixelSize(), 30);

    QFont chosen(QStringLiteral("Arial"));
    chosen.setPixelSize(12);
    // Writing a font turns UIOwnerFont off, so later owner changes no longer reach it.
    info->setUIFont(chosen);
    QCOMPARE(info->UIOwnerFont(), false);
    owner.setFont(ownerFont);
    QCOMPARE(info->UIFont().pixelSize(), 12);
    // Needed because a check while Active is true returns at once, with no request and no wait
    // window, and the second showing would never come.
    info->setActive(false);
    QVERIFY(info->GetInfo());
    QCOMPARE(m_watcher->shows.value(1).labelFont.pixelSize(), 12);

    // An owner that is no window gives nothing.
    QObject plainOwner;
    // A QObject owner that is not a widget offers no font, so a default QFont comes back.
    TWebFileInfo other(&plainOwner);
    QCOMPARE(other.UIFont(), QFont());
}

void tst_WebFileInfo::readsThePage()
{
    const auto info = makeInfo();
    QVERIFY(info->GetInfo());
    QVERIFY(info->Active());
    QVERIFY(info->LastError().isEmpty());
    // Listed in the order results() builds it; ProductReadMeExt is absent because it stays empty.
    // ProductDate is the day count from 1899-12-30 to the page's date, computed here with QDate.
    QCOMPARE(
        results(*info),
        QStringList(
            {"DownloadURL=http://dl.quorvane.com/files/ksv1300.exe", "ProductName=Kestrava",
             "ProductAuthor=Quorvane", "ProductAuthorEMail=info@quorvane.com",
             "ProductDateStr=May 3, 2004", "ProductReadMe=http://www.quorvane.com/readme.txt",
             "ProductVersion=1.3.00", "RunParams=/S",
             QStringLiteral("ProductDate=%1").arg(QDate(1899, 12, 30).daysTo(QDate(2004, 5, 3)))}));
    // The file name is the last path segment of the download address.
    QCOMPARE(info->downloadFileName(), QStringLiteral("ksv1300.exe"));
    QVERIFY(info->IsNewVersion());
    // The page version still counts as newer under simple string comparison; it stops counting as
    // newer only once the current version equals the page version.
    info->setVersionFormat(wfivSimpleString);
    QVERIFY(info->IsNewVersion());
    info->setCurrentVersion(QStringLiteral("1.3.00"));
    QVERIFY(!info->IsNewVersion());

    QCOMPARE(m_server->requestCount(), 1);
    // The request target keeps the query string of the home address.
    QCOMPARE(m_server->requests().first().target, QByteArray("/kestrava.htm?ref=ksv1200upd"));
    QVERIFY(m_dialogs->messages().isEmpty());

    // The wait window as it was shown, and gone afterwards.
    QCOMPARE(m_watcher->shows.size(), 1);
    const WaitWatcher::Showing& shown = m_watcher->shows.first();
    QCOMPARE(shown.text, QStringLiteral("Checking For Update..."));
    QVERIFY(shown.applicationModal);
    QVERIFY(!(shown.flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(shown.flags & Qt::WindowSystemMenuHint));
    QCOMPARE(shown.cursor, Qt::WaitCursor);
    QCOMPARE(shown.labelGeometry, QRect(0, 27, 232, 23));
    QCOMPARE(shown.alignment, Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(shown.labelFont.family(), QStringLiteral("Arial"));
    QCOMPARE(shown.labelFont.pixelSize(), 12);
    // The window must be destroyed, not just hidden, once the check is over.
    QVERIFY(m_watcher->allGone());
}

void tst_WebFileInfo::activeCheckMakesNoRequest()
{
    const auto info = makeInfo();
    QVERIFY(info->GetInfo());
    // The second call finds Active true: it returns true without a request or a second wait
    // window.
    QVERIFY(info->GetInfo());
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_watcher->shows.size(), 1);

    // The same address written again makes the next check fetch again; so does Active false.
    info->setHomeURL(info->HomeURL());
    QVERIFY(!info->Active());
    QVERIFY(info->GetInfo());
    QCOMPARE(m_server->requestCount(), 2);
    info->setActive(false);
    QVERIFY(info->GetInfo());
    QCOMPARE(m_server->requestCount(), 3);
    QVERIFY(m_watcher->allGone());
}

void tst_WebFileInfo::missingSettings_data()
{
    QTest::addColumn<bool>("homeUrl");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    // Message texts use "\r" as their line break.
    QTest::newRow("no home url")
        << false << "Missing Home URL"
        << "Can not retrieve version information\rbecause no home url was provided.";
    QTest::newRow("no tag names")
        << true << "Missing Tag Information"
        << "Can not retrieve version information\rbecause no tag information was provided.";
}

void tst_WebFileInfo::missingSettings()
{
    QFETCH(bool, homeUrl);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    TWebFileInfo info;
    if (homeUrl) {
        // A failure first, so that LastError has a text to keep.
        configureProgramWebFileInfo(info);
        // No response is set for this path, so the server answers 404 "Not Found" and LastError
        // gets a text.
        info.setHomeURL(m_server->url("/missing"));
        QVERIFY(!info.GetInfo());
        QCOMPARE(info.LastError(), QStringLiteral("Not Found"));
        // Empty tags make the next check fail for the tag reason, even though the home address is
        // valid.
        info.setInfoTags(TWfiTags());
        // Drops the failure's status box, so only the box of the check below is counted.
        m_dialogs->clear();
    }
    const int requests = m_server->requestCount();
    // Installed again here, so the last check can show that a check stopped by missing settings
    // puts no filter in front of it.
    Application::instance()->setExceptionHandler(&m_main);

    QVERIFY(!info.GetInfo());
    QCOMPARE(m_dialogs->messages().size(), 1);
    const MessageRequest& box = m_dialogs->messages().first();
    QCOMPARE(box.caption, caption);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, MessageIcon::Exclamation);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    QCOMPARE(info.LastError(), homeUrl ? QStringLiteral("Not Found") : QString());
    // Missing settings stop the check before any request is sent, and LastError keeps its earlier
    // text.
    QCOMPARE(m_server->requestCount(), requests);
    QCOMPARE(Application::instance()->exceptionHandler(), &m_main); // no filter installed
}

void tst_WebFileInfo::onlyAuthorEMailTagRuns()
{
    TWebFileInfo info;
    // InfoTags() is written through directly. A single tag is enough for a check to run; the other
    // results stay empty.
    info.InfoTags().AuthorEMailTag = QStringLiteral("email");
    info.setHomeURL(m_server->url("/kestrava.htm"));
    QVERIFY(info.GetInfo());
    QCOMPARE(results(info), QStringList{"ProductAuthorEMail=info@quorvane.com"});
}

void tst_WebFileInfo::failedRequests_data()
{
    QTest::addColumn<TestResponse>("response");
    QTest::addColumn<bool>("refused"); // no server at the address
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("reason"); // LastError, or the start of it

    QTest::newRow("404") << TestResponse::error(404, "Not Found") << false << "404"
                         << "Not Found";
    // With an empty reason phrase, LastError falls back to a text made from the status number.
    QTest::newRow("500 without reason") << TestResponse::error(500, "") << false << "500"
                                        << "HTTP status 500";
    TestResponse created = TestResponse::page(releasePage());
    created.status = 201;
    created.reason = "Created";
    // A page sent with a status other than 200 still fails, and its values are not read.
    QTest::newRow("201 with a page") << created << false << "201"
                                     << "Created";
    // Any status code other than a server's own is reported as 502 or, for time limits, 504.
    QTest::newRow("connection refused") << TestResponse() << true << "502"
                                        << "Connection refused by 127.0.0.1:";
    // A page of 2 MiB is refused when its length is announced, and also (next row) when it is sent
    // chunked with no length.
    QTest::newRow("oversized page") << TestResponse::generated(2 * 1024 * 1024) << false << "502"
                                    << "The response from 127.0.0.1:";
    TestResponse unannounced = TestResponse::generated(2 * 1024 * 1024);
    unannounced.framing = TestResponse::Framing::Chunked;
    QTest::newRow("oversized page without length") << unannounced << false << "502"
                                                   << "The response from 127.0.0.1:";
    TestResponse stall = TestResponse::page(releasePage());
    stall.mode = TestResponse::Mode::Stall;
    // Nothing ever arrives, so the limit for receiving nothing ends the request.
    QTest::newRow("stall") << stall << false << "504"
                           << "Timed out: nothing received from 127.0.0.1:";
    TestResponse trickle = TestResponse::page(releasePage());
    trickle.mode = TestResponse::Mode::Trickle;
    trickle.trickleIntervalMs = 50;
    // Data keeps arriving every 50 ms, so the limit on the whole request ends it instead.
    QTest::newRow("trickle") << trickle << false << "504"
                             << "Timed out: the request to 127.0.0.1:";
    TestResponse cut = TestResponse::page(releasePage());
    cut.mode = TestResponse::Mode::DropMidBody;
    QTest::newRow("cut body") << cut << false << "502"
                              << "The connection to 127.0.0.1:";
}

void tst_WebFileInfo::failedRequests()
{
    QFETCH(TestResponse, response);
    QFETCH(bool, refused);
    QFETCH(QString, status);
    QFETCH(QString, reason);

    const auto info = makeInfo();
    QVERIFY(info->GetInfo()); // results to lose
    m_server->setResponse("/failing", response);
    // For the refused row, the address points at a port that has no listener.
    info->setHomeURL(refused ? QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())
                             : m_server->url("/failing"));

    QVERIFY(!info->GetInfo());
    QVERIFY(!info->Active());
    // Only the start is compared, because the message goes on with the port and further detail; on
    // failure the whole text is printed.
    QVERIFY2(info->LastError().startsWith(reason), qPrintable(info->LastError()));
    QCOMPARE(results(*info), QStringList());
    QCOMPARE(m_dialogs->messages().size(), 1);
    const MessageRequest& box = m_dialogs->messages().first();
    QCOMPARE(box.caption, title);
    // The box text is the status code alone, with the title as caption and no icon.
    QCOMPARE(box.text, status);
    QCOMPARE(box.icon, MessageIcon::None);
    QCOMPARE(box.buttons, MessageButtons(MessageButton::Ok));
    // One showing for the successful first check and one for the failed one, and both windows are
    // gone.
    QCOMPARE(m_watcher->shows.size(), 2);
    QVERIFY(m_watcher->allGone());
    // The client must be idle after a failure, or the next check could not start a request.
    QVERIFY(!info->httpClient()->busy());
}

void tst_WebFileInfo::waitWindowIgnoresEscAndClose()
{
    // A short page sent slowly keeps the window up long enough for the callback; the longer limits
    // keep the request from timing out meanwhile.
    TestResponse slow = TestResponse::page(releasePage().left(200));
    slow.mode = TestResponse::Mode::Trickle;
    slow.trickleIntervalMs = 1;
    m_server->setResponse("/kestrava.htm", slow);
    const auto info = makeInfo();
    info->setRequestTimeouts(30000, 60000);
    bool stayed = false;
    // Tries both Escape and close() while the request runs, and records whether the window stayed
    // visible with the client still busy.
    m_watcher->whileShown = [&](QDialog* window) {
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        stayed = window->isVisible() && info->httpClient()->busy();
    };
    QVERIFY(info->GetInfo());
    QVERIFY(stayed);
    QVERIFY(m_watcher->allGone());
}

void tst_WebFileInfo::redirectOnce()
{
    // The first page names a redirect; its own version and name are dropped, and only the second
    // page's values count.
    m_server->setResponse("/kestrava.htm",
                          TestResponse::page(TestHttpServer::versionPage(
                              {{"version", "9.9.99"},
                               {"name", "Old name"},
                               {"redirect", m_server->url("/next.htm").toLatin1()}})));
    m_server->setResponse("/next.htm",
                          TestResponse::page(TestHttpServer::versionPage({{"version", "1.3.00"}})));
    const auto info = makeInfo();
    QVERIFY(info->GetInfo());
    QCOMPARE(results(*info), QStringList{"ProductVersion=1.3.00"});
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/next.htm"));
    QCOMPARE(m_watcher->shows.size(), 2);
    // The same dialog object is shown again for the second page rather than a new one being made.
    QVERIFY(m_watcher->shows.at(0).window == m_watcher->shows.at(1).window);
    QVERIFY(m_watcher->allGone());

    // Active again: the next check starts at the home address, not at the redirect.
    info->setActive(false);
    QVERIFY(info->GetInfo());
    QCOMPARE(m_server->requests().at(2).target, QByteArray("/kestrava.htm?ref=ksv1200upd"));
}

void tst_WebFileInfo::redirectToFailingPage()
{
    m_server->setResponse(
        "/kestrava.htm",
        TestResponse::page(TestHttpServer::versionPage(
            {{"version", "1.3.00"}, {"redirect", m_server->url("/gone.htm").toLatin1()}})));
    // When the redirect target fails, the whole check fails and the first page's values are
    // dropped too.
    m_server->setResponse("/gone.htm", TestResponse::error(404, "Not Found"));
    const auto info = makeInfo();
    QVERIFY(!info->GetInfo());
    QCOMPARE(info->LastError(), QStringLiteral("Not Found"));
    QCOMPARE(results(*info), QStringList());
    QCOMPARE(statusBoxes().size(), 1);
    QCOMPARE(statusBoxes().first().text, QStringLiteral("404"));
    QVERIFY(m_watcher->allGone());
}

void tst_WebFileInfo::redirectChains_data()
{
    QTest::addColumn<int>("redirects"); // -1: two pages that name each other
    QTest::addColumn<bool>("read");

    // Eleven requests in every row: p0 to p10. With ten hops the last of these is the final page;
    // with eleven, p10's redirect is the one refused; the ring alternates between two pages until
    // the limit.
    QTest::newRow("ten redirects are followed") << 10 << true;
    QTest::newRow("the eleventh is refused") << 11 << false;
    QTest::newRow("a ring ends at the limit") << -1 << false;
}

void tst_WebFileInfo::redirectChains()
{
    QFETCH(int, redirects);
    QFETCH(bool, read);
    auto pageTo = [&](int next) {
        return TestResponse::page(TestHttpServer::versionPage(
            {{"version", "1.3.00"},
             {"redirect", m_server->url(QStringLiteral("/p%1.htm").arg(next)).toLatin1()}}));
    };
    if (redirects < 0) {
        m_server->setResponse("/p0.htm", pageTo(1));
        m_server->setResponse("/p1.htm", pageTo(0));
    } else {
        // Pages p0 to p(n-1) each redirect to the next one, and page pn holds version 2.0.00 with
        // no redirect.
        for (int i = 0; i < redirects; ++i)
            m_server->setResponse("/p" + QByteArray::number(i) + ".htm", pageTo(i + 1));
        m_server->setResponse(
            "/p" + QByteArray::number(redirects) + ".htm",
            TestResponse::page(TestHttpServer::versionPage({{"version", "2.0.00"}})));
    }
    const auto info = makeInfo();
    info->setHomeURL(m_server->url("/p0.htm"));
    QCOMPARE(info->GetInfo(), read);
    QCOMPARE(info->Active(), read);
    QCOMPARE(m_server->requestCount(), 11);
    QVERIFY(m_watcher->allGone());
    // Reaching the redirect limit fails the check without a status box.
    QVERIFY(statusBoxes().isEmpty());
    if (read) {
        QCOMPARE(info->ProductVersion(), QStringLiteral("2.0.00"));
    } else {
        QCOMPARE(results(*info), QStringList());
        QVERIFY2(info->LastError().startsWith("Redirect limit reached"),
                 qPrintable(info->LastError()));
        // The next check starts over at the home address.
        info->setActive(false);
        info->GetInfo();
        // Request index 11 is the first one of the new check.
        QCOMPARE(m_server->requests().at(11).target, QByteArray("/p0.htm"));
    }
}

void tst_WebFileInfo::wholeCheckHasOneDeadline_data()
{
    QTest::addColumn<bool>("relocations"); // each page is reached through a relocation

    QTest::newRow("slow pages that redirect") << false;
    QTest::newRow("slow pages behind slow relocations") << true;
}

void tst_WebFileInfo::wholeCheckHasOneDeadline()
{
    // Each page answers well inside the limits of a request and names the next one: a chain
    // that would take over ten seconds ends when the check's own time is up.
    QFETCH(bool, relocations);
    // Thirteen pages p0 to p12, each redirecting onward. With relocations the redirect points at
    // /to/pN.htm, which answers 302 to /pN.htm, so each hop costs about 300 + 300 ms; without,
    // each page waits 600 ms. A hop takes about 600 ms either way.
    for (int i = 0; i <= 12; ++i) {
        const QByteArray next = "/p" + QByteArray::number(i + 1) + ".htm";
        TestResponse page = TestResponse::page(TestHttpServer::versionPage(
            {{"version", "1.3.00"},
             {"redirect", m_server->url(relocations ? "/to" + next : next).toLatin1()}}));
        page.delayMs = relocations ? 300 : 600;
        m_server->setResponse("/p" + QByteArray::number(i) + ".htm", page);
        TestResponse move = TestResponse::relocation(302, next);
        move.delayMs = 300;
        m_server->setResponse("/to" + next, move);
    }
    const auto info = makeInfo();
    info->setHomeURL(m_server->url("/p0.htm"));
    // Request limits far above the per-page delays, so only the 2000 ms check time can end the
    // chain.
    info->setRequestTimeouts(5000, 10000);
    info->setCheckTimeout(2000);
    QCOMPARE(info->checkTimeout(), 2000);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!info->GetInfo());
    const qint64 took = clock.elapsed();
    QCOMPARE(info->LastError(),
             QStringLiteral("Timed out: the update check did not end within 2 seconds"));
    // About 2 s, with slack for timer jitter and for a request still being wound down.
    QVERIFY2(took >= 1900 && took < 6000, qPrintable(QString::number(took)));
    QVERIFY(!info->Active());
    QCOMPARE(results(*info), QStringList());
    // At roughly 600 ms a hop, the deadline ends the chain after a few hops, well before ten
    // requests have been made.
    QVERIFY(m_server->requestCount() < 10);
    QCOMPARE(statusBoxes().size(), 1);
    QCOMPARE(statusBoxes().first().text, QStringLiteral("504"));
    QVERIFY(m_watcher->allGone());
    QVERIFY(!info->httpClient()->busy());

    // The next check has its own time again, and what comes after a check has none.
    m_server->setResponse("/p0.htm", TestResponse::page(releasePage()));
    QVERIFY(info->GetInfo());
    // The check's deadline is cleared from the client once the check is over, so later requests
    // are not bound by it.
    QVERIFY(info->httpClient()->deadline().isForever());
    // The default limit for a whole check is 90000 ms, that is 90 seconds.
    QCOMPARE(TWebFileInfo::defaultCheckTimeout, 90000);
    QCOMPARE(TWebFileInfo().checkTimeout(), 90000);
}

void tst_WebFileInfo::pageCharacterSets_data()
{
    QTest::addColumn<QByteArray>("author");      // the value's bytes on the page
    QTest::addColumn<QByteArray>("contentType"); // empty: "text/html" alone
    QTest::addColumn<QByteArray>("meta");        // a META charset line; empty: none
    QTest::addColumn<QString>("read");

    const QString eric = QStringLiteral("\u00c9ric Dupont");
    QTest::newRow("Latin-1, nothing declared")
        << QByteArray("\"\xc9ric Dupont") << QByteArray() << QByteArray() << eric;
    // Without any declaration, both encodings of the value decode to the same text.
    QTest::newRow("UTF-8, nothing declared")
        << QByteArray("\"\xc3\x89ric Dupont") << QByteArray() << QByteArray() << eric;
    QTest::newRow("declared by Content-Type")
        << QByteArray("\"\xc9ric Dupont") << QByteArray("text/html; charset=iso-8859-1")
        << QByteArray() << eric;
    QTest::newRow("declared by META")
        << QByteArray("\"\xd0\xc9ric") << QByteArray() << QByteArray("<meta charset=\"koi8-r\">")
        << QStringLiteral("\u043f\u0438ric");
    // When both are given, the Content-Type header wins over META.
    QTest::newRow("Content-Type before META")
        << QByteArray("\"\xc3\x89ric Dupont") << QByteArray("text/html; charset=utf-8")
        << QByteArray("<meta charset=\"koi8-r\">") << eric;
    // The character after CONTENT= is skipped whole: the value never starts inside it.
    QTest::newRow("unquoted value, UTF-8")
        << QByteArray("\xc3\x89ric Dupont") << QByteArray() << QByteArray() << "ric Dupont";
    QTest::newRow("unquoted value, Latin-1")
        << QByteArray("\xc9ric Dupont") << QByteArray() << QByteArray() << "ric Dupont";
}

void tst_WebFileInfo::pageCharacterSets()
{
    QFETCH(QByteArray, author);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, meta);
    QFETCH(QString, read);
    // The template has no quote after CONTENT= for the author line. Quoted rows carry their own
    // opening quote at the start of the author bytes, while unquoted rows start with the value
    // itself.
    TestResponse page = TestResponse::page("<html><head>" + meta +
                                           "\r\n<META HTTP-EQUIV=\"version\" CONTENT=\"1.3.00\">"
                                           "\r\n<META HTTP-EQUIV=\"author\" CONTENT=" +
                                           author + "\">\r\n</head></html>\r\n");
    if (!contentType.isEmpty())
        page.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    m_server->setResponse("/kestrava.htm", page);
    const auto info = makeInfo();
    QVERIFY(info->GetInfo());
    QCOMPARE(info->ProductAuthor(), read);
    QCOMPARE(info->ProductVersion(), QStringLiteral("1.3.00"));
}

void tst_WebFileInfo::malformedDate_data()
{
    QTest::addColumn<QByteArray>("date");

    // One date in day-first order and one naming a day that does not exist; both fail to parse as
    // a date.
    QTest::newRow("day first") << QByteArray("20 April 2004");
    QTest::newRow("no such day") << QByteArray("April 31, 2004");
}

void tst_WebFileInfo::malformedDate()
{
    QFETCH(QByteArray, date);
    const auto info = makeInfo();
    // A good check first sets the download file name, which must survive the failed check below.
    QVERIFY(info->GetInfo());
    QCOMPARE(info->downloadFileName(), QStringLiteral("ksv1300.exe"));
    m_server->setResponse("/bad.htm", TestResponse::page(TestHttpServer::versionPage(
                                          {{"version", "1.4.00"},
                                           {"date", date},
                                           {"url", "http://dl.quorvane.com/ksv1400.exe"}})));
    info->setHomeURL(m_server->url("/bad.htm"));

    // The error leaves the check and reaches the main error handler through the filter.
    Application::guard(this, [&] { info->GetInfo(); });
    // The message names the date text exactly as it was on the page.
    QCOMPARE(
        m_main.messages,
        QStringList{QStringLiteral("'%1' is not a valid date").arg(QString::fromLatin1(date))});
    // No message box: the filter hands the error to the main handler instead.
    QVERIFY(m_dialogs->messages().isEmpty());
    QVERIFY(!info->Active());
    // Values read before the date failed are kept; ProductDate stays 0 and so is absent. Active is
    // false and the file name is still the earlier one.
    QCOMPARE(results(*info),
             QStringList({"DownloadURL=http://dl.quorvane.com/ksv1400.exe",
                          "ProductDateStr=" + QString::fromLatin1(date), "ProductVersion=1.4.00"}));
    QCOMPARE(info->downloadFileName(), QStringLiteral("ksv1300.exe"));
    QVERIFY(m_watcher->allGone());

    // A later check fetches again.
    Application::guard(this, [&] { info->GetInfo(); });
    // Initial page, bad page, then the bad page again: a failed check does not leave Active set.
    QCOMPARE(m_server->requestCount(), 3);
    // The second check raises the same error again, so the main handler now holds two messages.
    QCOMPARE(m_main.messages.size(), 2);
    QVERIFY(m_watcher->allGone());
}

void tst_WebFileInfo::filterPassesOtherErrorsOnce()
{
    auto info = makeInfo();
    // Two checks in a row: the filter installed by a check stays in front after the check ends.
    QVERIFY(info->GetInfo());
    info->setActive(false);
    QVERIFY(info->GetInfo());
    Application* app = Application::instance();
    QVERIFY(app->exceptionHandler() != &m_main); // the filter is in front

    // An error that has nothing to do with a check goes through the filter once to the saved
    // handler, with no box of its own.
    Application::guard(this, [] { throw EZeroDivide(); });
    QCOMPARE(m_main.messages, QStringList{QStringLiteral("Floating point division by zero")});
    QVERIFY(m_dialogs->messages().isEmpty());

    // Destroying the component puts the saved handler back.
    info.reset();
    QCOMPARE(app->exceptionHandler(), &m_main);
}

void tst_WebFileInfo::clientErrorEndsTheWait()
{
    // Slow enough that the callback below runs while the request is still in progress.
    TestResponse slow = TestResponse::page(releasePage());
    slow.mode = TestResponse::Mode::Trickle;
    slow.trickleIntervalMs = 20;
    m_server->setResponse("/kestrava.htm", slow);
    const auto info = makeInfo();
    info->setRequestTimeouts(30000, 60000);
    // A second request while the first runs: the client's own error, raised in the wait loop.
    m_watcher->whileShown = [&](QDialog*) {
        // Guarded with the client as context. A second request on a busy client raises the
        // client's own error, which then ends the whole check.
        Application::guard(info->httpClient(), [&] { info->httpClient()->getAsync(); });
    };

    QVERIFY(!info->GetInfo());
    QCOMPARE(info->LastError(), QStringLiteral("A request is already running"));
    QCOMPARE(m_dialogs->messages().size(), 1);
    const MessageRequest& box = m_dialogs->messages().first();
    // This error gets a box with the caption "Exception" and an Exclamation icon, and nothing
    // reaches the main handler.
    QCOMPARE(box.caption, QStringLiteral("Exception"));
    QCOMPARE(box.text, QStringLiteral("Error retrieving update information.\r"
                                      "Exception: A request is already running."));
    QCOMPARE(box.icon, MessageIcon::Exclamation);
    QVERIFY(m_main.messages.isEmpty());
    // The filter removes itself and the client is reset: not busy, no receive stream, no results.
    QCOMPARE(Application::instance()->exceptionHandler(), &m_main); // the filter took itself out
    QVERIFY(!info->httpClient()->busy());
    QVERIFY(info->httpClient()->rcvdStream() == nullptr);
    QCOMPARE(results(*info), QStringList());
    QVERIFY(m_watcher->allGone());

    // The next check runs normally.
    m_watcher->whileShown = nullptr;
    m_server->setResponse("/kestrava.htm", TestResponse::page(releasePage()));
    QVERIFY(info->GetInfo());
    QCOMPARE(info->ProductVersion(), QStringLiteral("1.3.00"));
}

void tst_WebFileInfo::filterWithoutSavedHandler()
{
    // With no handler saved, another error gets the application's plain error box, as it would
    // without the filter.
    Application::instance()->setExceptionHandler(nullptr);
    const auto info = makeInfo();
    QVERIFY(info->GetInfo());
    // With no saved handler, the box uses the application title, adds a full stop to the message
    // and shows the Error icon.
    Application::guard(this,
                       [] { throw EConvertError(QStringLiteral("'x' is not a valid date")); });
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(m_dialogs->messages().first().caption, title);
    QCOMPARE(m_dialogs->messages().first().text, QStringLiteral("'x' is not a valid date."));
    QCOMPARE(m_dialogs->messages().first().icon, MessageIcon::Error);
}

void tst_WebFileInfo::throughProxy()
{
    const QString address = QStringLiteral("http://www.quorvane.com/kestrava.htm?ref=ksv1200upd");
    const auto info = makeInfo();
    // The address names another host; the proxy settings send the request to the test server
    // instead.
    info->setHomeURL(address);
    info->setProxyHost(QStringLiteral("127.0.0.1"));
    info->setProxyPort(m_server->port());
    QVERIFY(info->GetInfo());
    QCOMPARE(info->ProductVersion(), QStringLiteral("1.3.00"));
    // Through a proxy, the server sees the full absolute address as the request target.
    QCOMPARE(m_server->requests().first().target, address.toLatin1());

    // Without a proxy host the client goes straight to the address again.
    info->setProxyHost(QString());
    info->setHomeURL(m_server->url("/kestrava.htm"));
    QVERIFY(info->GetInfo());
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/kestrava.htm"));
    // The component was given the server's port, yet once the proxy host is cleared, the client's
    // proxy port reads back as the text "80".
    QCOMPARE(info->httpClient()->ProxyPort(), QStringLiteral("80"));
}

void tst_WebFileInfo::secureHomeUrl()
{
    // A TLS server using the certificate trusted in initTestCase.
    TestHttpServer secure(TestHttpServer::Transport::Tls);
    secure.setResponse("/kestrava.htm", TestResponse::page(releasePage("1.4.00")));
    const auto info = makeInfo();
    info->setHomeURL(secure.url("/kestrava.htm"));
    QVERIFY(info->GetInfo());
    QCOMPARE(info->ProductVersion(), QStringLiteral("1.4.00"));
}

int main(int argc, char* argv[])
{
    // The Application must exist before the test object, because tests call
    // Application::instance() and rely on its title and error handling.
    Application app(argc, argv);
    // The network code built in; tst_NetworkModule loads it as the program does.
    HttpCli::setNetworkBuiltIn(&kestravaNewHttpNetwork);
    // Same text as the `title` constant used to recognise status boxes.
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_WebFileInfo test;
    // Runs every private slot of the test object and returns the number of failures as the exit
    // code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WebFileInfo.moc"
