#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The visible top-level window of type T, once there is one.
template <class T> T* shownWindow()
{
    T* found = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
                    found = window;
            }
            return found != nullptr;
        },
        10000);
    return found;
}

// What the user saw of one refusal.
struct Refusal
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

} // namespace

class tst_Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveDialogRefusesName_data();
    void saveDialogRefusesName();
};

void tst_Dialogs::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Dialogs::setProvider(nullptr); // the Qt dialogs themselves
}

void tst_Dialogs::saveDialogRefusesName_data()
{
    QTest::addColumn<bool>("pathMustExist");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder"); // named by the refusal; empty: the name is taken

    QTest::newRow("missing folder") << true << "missing/setup.exe"
                                    << "missing";
    QTest::newRow("missing folders") << true << "a/b/setup.exe"
                                     << "a/b";
    QTest::newRow("the dialog's own folder") << true << "setup.exe"
                                             << "";
    QTest::newRow("missing folder, no need to exist") << false << "missing/setup.exe"
                                                      << "";
}

void tst_Dialogs::saveDialogRefusesName()
{
    // The name is typed into the Qt Save dialog and Enter pressed, as the user does: a name in
    // a folder that is not there is refused by the dialog itself, which stays open for a
    // better one.
    QFETCH(bool, pathMustExist);
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    SaveRequest request;
    request.filters = {{QStringLiteral("Application (*.EXE)"), QStringLiteral("*.EXE")},
                       {QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
    request.filterIndex = 2;
    request.folder = dir.path();
    request.fileName = QStringLiteral("ksv1300.exe");
    request.overwritePrompt = true;
    request.pathMustExist = pathMustExist;

    QList<Refusal> refusals;
    bool stayedOpen = false;
    bool typedBoth = false;
    QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = shownWindow<QFileDialog>();
        QVERIFY(dialog);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // A refusal that comes is read and answered with its OK button; the timer only runs in
        // the loop of a box shown while Enter is handled.
        QTimer answer;
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = shownWindow<QMessageBox>()) {
                refusals.append({box->windowTitle(), box->text(), box->icon()});
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        answer.start(0);
        QTest::keyClick(edit, Qt::Key_Return);
        answer.stop();
        stayedOpen = dialog->isVisible();
        if (stayedOpen) {
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("setup.exe"));
            QTest::keyClick(edit, Qt::Key_Return);
        }
        typedBoth = true;
    });

    const SaveAnswer answer = Dialogs::save(request);
    QVERIFY(typedBoth);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.filterIndex, 2);
    if (folder.isEmpty()) {
        QVERIFY(!stayedOpen);
        QCOMPARE(refusals.size(), 0);
        QCOMPARE(answer.fileName, dir.filePath(typed));
    } else {
        QVERIFY(stayedOpen);
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.first().caption, QStringLiteral("Save As"));
        QCOMPARE(refusals.first().text,
                 QStringLiteral("The folder \"%1\" does not exist.\nCheck the name and try again.")
                     .arg(QDir::toNativeSeparators(dir.filePath(folder))));
        QCOMPARE(refusals.first().icon, QMessageBox::Warning);
        QCOMPARE(answer.fileName, dir.filePath(QStringLiteral("setup.exe")));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

int main(int argc, char* argv[])
{
    // The Qt dialog on every desktop, so that the test types into the dialog the program shows
    // where the desktop offers none of its own.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_Dialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Dialogs.moc"
