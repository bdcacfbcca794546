/*
 * Tests HelpEngine, the Qt Help window that serves Help::command, against the help file built with
 * the project. init gives each test a new engine with its own collection file in a fresh temporary
 * folder. cleanup clears the Help provider before it destroys that engine, so Help is not left
 * pointing at a deleted one. Widgets in the help window are found by object name through part<T>.
 * initTestCase places a second copy of the file in the desktop data folders, so locate can be
 * shown to ignore it.
 */
#include "platform/Application.h"
#include "platform/HelpEngine.h"

#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

// The path comes from a compile-time macro; initTestCase fails at once if the file is absent.
const QString builtHelpFile = QStringLiteral(KESTRAVA_HELP_FILE);

struct HelpCall
{
    QString file;
    int command = 0;
    qint64 data = 0;
    QWidget* owner = nullptr;
};

// Records every call and answers with answer, so tests can check what Help forwards and what it
// returns.
class RecordingProvider : public HelpProvider
{
public:
    bool helpCommand(const QString& file, int command, qint64 data, QWidget* owner) override
    {
        calls.append({file, command, data, owner});
        return answer;
    }
    QList<HelpCall> calls;
    bool answer = true;
};

} // namespace

class tst_HelpEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandReachesProvider();
    void topicByNumber_data();
    void topicByNumber();
    void contentsShowsContentsTab();
    void partialKeyFocusesIndexFilter();
    void quitClosesWindow();
    void unknownTopicReported();
    void unusableFileReported_data();
    void unusableFileReported();
    void fileThatAppearsLaterIsOpened();
    void installedDataFolderIsSearched();
    void otherInstallationIsNotSearched();
    void everyLinkAndKeywordLeadsToAPage();
    void topicAskedBeforeOwnerShowsStaysInFront();

private:
    // Sends to this test's engine with no owner; file defaults to the built help file.
    bool send(int command, qint64 data = 0, const QString& file = builtHelpFile)
    {
        return m_engine->helpCommand(file, command, data, nullptr);
    }
    // Gives nullptr while no help window has been built yet.
    template <typename T> T* part(const char* name) const
    {
        return m_engine->window() ? m_engine->window()->findChild<T*>(QLatin1String(name))
                                  : nullptr;
    }
    QTextBrowser* viewer() const { return part<QTextBrowser>("helpViewer"); }
    QString currentContentsTitle() const;

    // Destroyed in reverse order, so the engine goes before the folder that holds its collection
    // file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HelpEngine> m_engine;
    // Another installation's data folder, as a Kestrava package on the machine puts it in the
    // desktop's data folders: no copy under test may open its help file.
    QTemporaryDir m_otherInstallation;
    QString m_otherHelpFile;
};

// Test mode moves QStandardPaths' writable folders to test locations. The XDG variables make the
// generic data folders resolve to m_otherInstallation, so the planted file is found there, as
// otherInstallationIsNotSearched checks first.
void tst_HelpEngine::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QFileInfo::exists(builtHelpFile), qPrintable(builtHelpFile));

    QVERIFY(m_otherInstallation.isValid());
    QVERIFY(QDir(m_otherInstallation.path()).mkpath(QStringLiteral("kestrava")));
    m_otherHelpFile = m_otherInstallation.filePath(QStringLiteral("kestrava/kestrava.hlp"));
    QVERIFY(QFile::copy(builtHelpFile, m_otherHelpFile));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_otherInstallation.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_otherInstallation.path()));
}

void tst_HelpEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_engine = std::make_unique<HelpEngine>(m_dir->filePath(QStringLiteral("collection")));
}

// The provider is cleared first, while the engine it may point at still exists.
void tst_HelpEngine::cleanup()
{
    Help::setProvider(nullptr);
    m_engine.reset();
    m_dir.reset();
}

// Empty when there is no window, no contents widget, or no item at the current index.
QString tst_HelpEngine::currentContentsTitle() const
{
    auto* contents = part<QHelpContentWidget>("helpContents");
    if (!contents)
        return {};
    auto* model = qobject_cast<QHelpContentModel*>(contents->model());
    QHelpContentItem* item = model ? model->contentItemAt(contents->currentIndex()) : nullptr;
    return item ? item->title() : QString();
}

// Help forwards the file, command, data and owner unchanged and returns the provider's answer. The
// numbers the recorder sees for Context and Quit are fixed by the test. A null provider falls back
// to a HelpEngine.
void tst_HelpEngine::commandReachesProvider()
{
    RecordingProvider recorder;
    Help::setProvider(&recorder);
    Help::setHelpFile(QStringLiteral("/opt/kestrava/kestrava.hlp"));
    QCOMPARE(Help::helpFile(), QStringLiteral("/opt/kestrava/kestrava.hlp"));
    QWidget owner;

    QVERIFY(Help::command(HelpCommand::Context, 10000, &owner));
    recorder.answer = false;
    QVERIFY(!Help::command(HelpCommand::Quit, 0));

    QCOMPARE(recorder.calls.size(), 2);
    QCOMPARE(recorder.calls[0].file, QStringLiteral("/opt/kestrava/kestrava.hlp"));
    QCOMPARE(recorder.calls[0].command, 1);
    QCOMPARE(recorder.calls[0].data, qint64(10000));
    QCOMPARE(recorder.calls[0].owner, &owner);
    QCOMPARE(recorder.calls[1].command, 2);
    QCOMPARE(recorder.calls[1].owner, nullptr);

    // Without a provider of its own the program gets the Qt Help window.
    Help::setProvider(nullptr);
    QVERIFY(dynamic_cast<HelpEngine*>(Help::provider()));

    // And a real engine receives the application's help file.
    Help::setProvider(m_engine.get());
    Help::setHelpFile(builtHelpFile);
    QVERIFY(Help::command(HelpCommand::Contents, 0, &owner));
    QVERIFY(m_engine->window() && m_engine->window()->isVisible());
    QTRY_COMPARE(viewer()->source().fileName(), QStringLiteral("contents.html"));
}

// Each topic row sends Context with a number and expects the page file and its title. The last row
// reaches the help-on-help page through its own command with no data.
void tst_HelpEngine::topicByNumber_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<qint64>("data");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");

    const auto topic = [](const char* name, qint64 number, const char* page, const char* title) {
        QTest::newRow(name) << HelpCommand::Context << number << QString::fromLatin1(page)
                            << QString::fromLatin1(title);
    };
    topic("first-run topic 10000", 10000, "welcome.html", "Welcome to Kestrava");
    topic("contents 10010", 10010, "contents.html", "Kestrava Help");
    topic("loan panels 10090", 10090, "loan-panel.html", "The loan panels");
    topic("amount 10100", 10100, "amount.html", "Amount Borrowed");
    topic("frequency field 10110", 10110, "frequency.html", "Payment Frequency");
    topic("number of payments 10120", 10120, "payments.html", "Number of Payments");
    topic("interest rate 10130", 10130, "rate.html", "Annual Interest Rate");
    topic("payment 10140", 10140, "payment.html", "Payment Amount");
    topic("total interest 10150", 10150, "total-interest.html", "Total Interest Paid");
    topic("total paid 10160", 10160, "total-paid.html", "Total Amount Paid");
    topic("term 10170", 10170, "term.html", "The term of this loan");
    topic("frequencies 10200", 10200, "frequencies.html", "Payment frequencies");
    topic("reset 10300", 10300, "reset.html", "Resetting the default values");
    topic("update check 10310", 10310, "update.html", "Checking for a new version");
    topic("settings file 10320", 10320, "settings.html", "The settings file");
    topic("menus 10330", 10330, "menus.html", "Menus, toolbar and status bar");
    topic("how to use help 10400", 10400, "how-to-use-help.html", "How to Use Help");
    topic("about 10500", 10500, "about.html", "About Kestrava and Quorvane Software");
    QTest::newRow("help on help command")
        << HelpCommand::HelpOnHelp << qint64(0) << "how-to-use-help.html"
        << "How to Use Help";
}

void tst_HelpEngine::topicByNumber()
{
    QFETCH(int, command);
    QFETCH(qint64, data);
    QFETCH(QString, page);
    QFETCH(QString, title);

    // The page shows as soon as send returns, but the contents tree is read later, hence
    // QTRY_COMPARE for it alone.
    QVERIFY(send(command, data));
    QVERIFY(m_engine->window()->isVisible());
    QCOMPARE(viewer()->source().fileName(), page);
    QCOMPARE(viewer()->documentTitle(), title);
    QVERIFY(viewer()->toPlainText().startsWith(title));
    // The contents follow the topic once they have been read.
    QTRY_COMPARE(currentContentsTitle(), title);
}

// After the Contents command, the contents tab is current, the viewer shows contents.html, and the
// window and root item share its title. The root stays expanded, with the welcome topic as its
// first child.
void tst_HelpEngine::contentsShowsContentsTab()
{
    // Another topic first, so that the contents command has to move the viewer.
    QVERIFY(send(HelpCommand::Context, 10100));
    QVERIFY(send(HelpCommand::Contents));
    auto* navigation = part<QTabWidget>("helpNavigation");
    auto* contents = part<QHelpContentWidget>("helpContents");
    QCOMPARE(navigation->currentWidget(), contents);
    QTRY_COMPARE(viewer()->source().fileName(), QStringLiteral("contents.html"));
    QCOMPARE(currentContentsTitle(), QStringLiteral("Kestrava Help"));
    QCOMPARE(m_engine->window()->windowTitle(), QStringLiteral("Kestrava Help"));
    // The subjects under the root are shown, the root's own topics included.
    const QModelIndex root = contents->model()->index(0, 0);
    QVERIFY(contents->isExpanded(root));
    QCOMPARE(contents->model()->index(0, 0, root).data().toString(),
             QStringLiteral("Welcome to Kestrava"));
}

// The first PartialKey opens on the index with the contents page beside it. A later one keeps the
// current page, activates the window, focuses the filter and clears text left in it. Typing
// narrows the index, and Down moves the selection while focus stays in the filter. Both Return and
// Enter open the chosen keyword's page.
void tst_HelpEngine::partialKeyFocusesIndexFilter()
{
    // A window that opens on the index shows the contents topic beside it.
    QVERIFY(send(HelpCommand::PartialKey));
    QTRY_COMPARE(viewer()->source().fileName(), QStringLiteral("contents.html"));

    QVERIFY(send(HelpCommand::Context, 10000));
    auto* filter = part<QLineEdit>("helpIndexFilter");
    QTest::keyClicks(filter, QStringLiteral("old text"));

    QVERIFY(send(HelpCommand::PartialKey));
    QWidget* window = m_engine->window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* navigation = part<QTabWidget>("helpNavigation");
    QVERIFY(navigation->currentWidget()->isAncestorOf(filter));
    QVERIFY(filter->hasFocus());
    QVERIFY(filter->text().isEmpty());
    QCOMPARE(viewer()->source().fileName(), QStringLiteral("welcome.html"));

    // Typing narrows the index; Enter opens the topic of the chosen keyword.
    auto* index = part<QHelpIndexWidget>("helpIndex");
    // The index fills asynchronously; more than 20 rows means it has finished loading before
    // filtering starts.
    QTRY_VERIFY(index->model()->rowCount() > 20);
    QTest::keyClicks(filter, QStringLiteral("Number of"));
    QTRY_COMPARE(index->model()->rowCount(), 1);
    QCOMPARE(index->currentIndex().data().toString(), QStringLiteral("Number of Payments"));
    QTest::keyClick(filter, Qt::Key_Return);
    QTRY_COMPARE(viewer()->source().fileName(), QStringLiteral("payments.html"));

    // The down key moves through the list while the typing stays in the filter field.
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("Total"));
    QTRY_COMPARE(index->model()->rowCount(), 2);
    QCOMPARE(index->currentIndex().data().toString(), QStringLiteral("Total Amount Paid"));
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(index->currentIndex().data().toString(), QStringLiteral("Total Interest Paid"));
    QVERIFY(filter->hasFocus());
    QTest::keyClick(filter, Qt::Key_Enter);
    QTRY_COMPARE(viewer()->source().fileName(), QStringLiteral("total-interest.html"));
}

// Quit hides the window rather than destroying it, so window() stays non-null and the next command
// shows it again.
void tst_HelpEngine::quitClosesWindow()
{
    // Quit with no window open is no error.
    QVERIFY(send(HelpCommand::Quit));
    QVERIFY(!m_engine->window());

    QVERIFY(send(HelpCommand::Contents));
    QVERIFY(m_engine->window()->isVisible());
    QVERIFY(send(HelpCommand::Quit));
    QVERIFY(!m_engine->window()->isVisible());

    // The next request opens it again.
    QVERIFY(send(HelpCommand::Context, 10000));
    QVERIFY(m_engine->window()->isVisible());
    QCOMPARE(viewer()->source().fileName(), QStringLiteral("welcome.html"));
}

// An unknown number returns false but still shows the window, with a page naming the number, and
// later commands work as before.
void tst_HelpEngine::unknownTopicReported()
{
    QVERIFY(!send(HelpCommand::Context, 4711));
    QVERIFY(m_engine->window()->isVisible());
    const QString text = viewer()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("Help topic not found")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("no topic 4711")), qPrintable(text));
    // The rest of the help still works.
    QVERIFY(send(HelpCommand::Context, 10100));
    QCOMPARE(viewer()->source().fileName(), QStringLiteral("amount.html"));
}

// A null QByteArray means no file is written, while QByteArray("") writes an empty file; isNull
// tells the two apart.
void tst_HelpEngine::unusableFileReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file, contents")
        << "kestrava.hlp" << QByteArray() << HelpCommand::Contents << "cannot be found";
    QTest::newRow("missing file, first-run topic")
        << "kestrava.hlp" << QByteArray() << HelpCommand::Context << "cannot be found";
    QTest::newRow("empty file, index")
        << "kestrava.hlp" << QByteArray("") << HelpCommand::PartialKey
        << "It is damaged or it is not a help file";
    QTest::newRow("text file, how to use help")
        << "kestrava.hlp" << QByteArray("[LastValues]\nLoan=100000\n") << HelpCommand::HelpOnHelp
        << "It is damaged or it is not a help file";
    QTest::newRow("no file given")
        << "" << QByteArray() << HelpCommand::Contents << "No help file has been given";
}

void tst_HelpEngine::unusableFileReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, command);
    QFETCH(QString, message);

    QTemporaryDir folder;
    // An empty name gives an empty path, which stands for "no help file given".
    const QString path = name.isEmpty() ? QString() : folder.filePath(name);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Each failure page must name the path in native separators and disable the navigation tabs;
    // Quit still succeeds afterwards.
    QVERIFY(!send(command, 10000, path));
    QVERIFY(m_engine->window()->isVisible());
    const QString text = viewer()->toPlainText();
    QVERIFY2(text.contains(message), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QVERIFY(!part<QTabWidget>("helpNavigation")->isEnabled());
    // Quit still closes the window.
    QVERIFY(send(HelpCommand::Quit, 0, path));
    QVERIFY(!m_engine->window()->isVisible());
}

// A failed lookup is not kept, so the file copied in afterwards opens on the next command.
void tst_HelpEngine::fileThatAppearsLaterIsOpened()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kestrava.hlp"));
    QVERIFY(!send(HelpCommand::Context, 10000, path));
    QVERIFY(viewer()->toPlainText().contains(QStringLiteral("cannot be found")));

    QVERIFY(QFile::copy(builtHelpFile, path));
    QVERIFY(send(HelpCommand::Context, 10000, path));
    QVERIFY(m_engine->window()->isVisible());
    QCOMPARE(viewer()->source().fileName(), QStringLiteral("welcome.html"));
}

// locate gives an empty string when neither place has the file. It finds share/kestrava next to
// the asked-for bin folder, and a file at the asked-for path itself takes precedence.
void tst_HelpEngine::installedDataFolderIsSearched()
{
    // bin/kestrava.hlp is what the program asks for; the installed copy keeps the file in
    // share/kestrava.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/kestrava")));
    const QString asked = prefix.filePath(QStringLiteral("bin/kestrava.hlp"));
    const QString installed = prefix.filePath(QStringLiteral("share/kestrava/kestrava.hlp"));
    QCOMPARE(HelpEngine::locate(asked), QString());
    QVERIFY(QFile::copy(builtHelpFile, installed));

    QCOMPARE(HelpEngine::locate(asked), QFileInfo(installed).absoluteFilePath());
    QVERIFY(send(HelpCommand::Context, 10000, asked));
    QCOMPARE(viewer()->source().fileName(), QStringLiteral("welcome.html"));

    // A file beside the executable wins.
    QVERIFY(QFile::copy(builtHelpFile, asked));
    QCOMPARE(HelpEngine::locate(asked), QFileInfo(asked).absoluteFilePath());
}

// The first check shows QStandardPaths does find the planted copy, so the empty locate result
// proves locate skips the desktop data folders.
void tst_HelpEngine::otherInstallationIsNotSearched()
{
    // A portable copy without its help file; the desktop's data folders hold another one.
    QCOMPARE(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                    QStringLiteral("kestrava/kestrava.hlp")),
             QFileInfo(m_otherHelpFile).absoluteFilePath());
    QTemporaryDir portable;
    const QString asked = portable.filePath(QStringLiteral("kestrava.hlp"));
    QCOMPARE(HelpEngine::locate(asked), QString());

    QVERIFY(!send(HelpCommand::Context, 10000, asked));
    const QString text = viewer()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral("cannot be found")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(asked)), qPrintable(text));
    QVERIFY(!part<QTabWidget>("helpNavigation")->isEnabled());
}

// Uses a separate QHelpEngineCore over its own collection in the test folder to read the
// registered pages directly. pageHolds needs the linked file to have data and, when the link has a
// fragment, an element with that id. Links with an http scheme are skipped. At least 18 pages are
// expected, the number of topics in topicByNumber_data.
void tst_HelpEngine::everyLinkAndKeywordLeadsToAPage()
{
    QHelpEngineCore core(m_dir->filePath(QStringLiteral("check.qhc")));
    core.setReadOnly(false);
    QVERIFY(core.setupData());
    QVERIFY2(core.registerDocumentation(builtHelpFile), qPrintable(core.error()));
    const QString space = QHelpEngineCore::namespaceName(builtHelpFile);

    const auto pageHolds = [&](const QUrl& url) {
        const QByteArray data = core.fileData(url);
        if (data.isEmpty())
            return false;
        return !url.hasFragment() ||
               data.contains(QStringLiteral("id=\"%1\"").arg(url.fragment()).toUtf8());
    };

    const QList<QUrl> pages = core.files(space, QString(), QStringLiteral("html"));
    QVERIFY(pages.size() >= 18);
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    for (const QUrl& page : pages) {
        const QString html = QString::fromUtf8(core.fileData(page));
        QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page.toString()));
        for (const QRegularExpressionMatch& m : href.globalMatch(html)) {
            const QUrl link(m.captured(1));
            if (link.scheme() == QLatin1String("http"))
                continue;
            QVERIFY2(pageHolds(page.resolved(link)),
                     qPrintable(page.fileName() + QStringLiteral(" -> ") + link.toString()));
        }
    }

    // Every index entry, and the help-on-help mark, leads to a page (and its anchor).
    QVERIFY(send(HelpCommand::PartialKey));
    auto* index = part<QHelpIndexWidget>("helpIndex");
    // Waits for the index to load before walking it; each keyword must have at least one link, and
    // every link must resolve to a page.
    QTRY_VERIFY(index->model()->rowCount() > 20);
    for (int row = 0; row < index->model()->rowCount(); ++row) {
        const QString keyword = index->model()->index(row, 0).data().toString();
        const QList<QHelpLink> links = core.documentsForKeyword(keyword);
        QVERIFY2(!links.isEmpty(), qPrintable(keyword));
        for (const QHelpLink& link : links)
            QVERIFY2(pageHolds(link.url),
                     qPrintable(keyword + QStringLiteral(" -> ") + link.url.toString()));
    }
    // The help-on-help identifier must map to at least one document.
    QVERIFY(!core.documentsForIdentifier(HelpEngine::helpOnHelpId()).isEmpty());
}

// Help opened before its owner is shown stays the active window after the owner appears, still so
// after 100 ms. Once the owner is active, a new request brings help back to the front.
void tst_HelpEngine::topicAskedBeforeOwnerShowsStaysInFront()
{
    // The first-run topic is asked for while the main window is still being built; that window
    // shows afterwards.
    QWidget owner;
    owner.resize(400, 300);
    QVERIFY(m_engine->helpCommand(builtHelpFile, HelpCommand::Context, 10000, &owner));
    QWidget* help = m_engine->window();
    QVERIFY(help && help->isVisible());
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QTRY_COMPARE(QApplication::activeWindow(), help);
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), help);
    // A request while the owner is on the screen brings help to the front at once.
    owner.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &owner);
    QVERIFY(m_engine->helpCommand(builtHelpFile, HelpCommand::Contents, 0, &owner));
    QTRY_COMPARE(QApplication::activeWindow(), help);
}

// setBuiltIn makes the built-in window the one a null provider falls back to, which
// commandReachesProvider relies on.
int main(int argc, char* argv[])
{
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The window built in; tst_HelpModule loads it as the program does.
    Help::setBuiltIn(&kestravaNewHelpProvider);
    tst_HelpEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HelpEngine.moc"
