/*
 * The program's main window, which holds two loan calculators, one on each input set of the first
 * page. The constructor builds the interface and stops early in a copy that the single-instance
 * guard hands over; otherwise it makes the two LoanPanel objects, the menus, the status bar and
 * the signal bindings, and finally runs FormCreate, which reads the saved values and calculates
 * both loans. Every recalculation goes through Calculate or Calculate2, which also passes the
 * inputs on to the payment schedule window when one is open. Closing the window saves the values,
 * and the window stays open if the save fails. The global frmMain points at the window from the
 * end of construction until it is destroyed.
 */
#include "app/Main.h"

#include "app/MakerValues.h"
#include "app/NotebookPage.h"
#include "app/Pictures.h"
#include "app/SchedulePanelHost.h"
#include "app/SettingsFile.h"
#include "calc/FrequencyTable.h"
#include "links/PromoPage.h"
#include "links/StatusBarHandlers.h"
#include "links/uFrmAbout.h"
#include "platform/ActiveTabColour.h"
#include "platform/Dialogs.h"
#include "platform/ExitNotifier.h"
#include "platform/FieldEdit.h"
#include "platform/FnpNumericEdit.h"
#include "platform/Help.h"
#include "platform/ImageLabel.h"
#include "platform/LabelFit.h"
#include "platform/NumEdit.h"
#include "platform/ProfileFile.h"
#include "platform/SingleInstance.h"
#include "platform/StatusBar.h"
#include "platform/UrlLabel.h"
#include "schedule/LoanSchedule.h"
#include "schedule/ScheduleModule.h"
#include "ui_Main.h"
#include "update/WUpdate.h"
#include "update/WebFileInfo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

// Set only by a window that got past the single-instance check, and cleared by the destructor only
// while it still points at that window.
TfrmMain* frmMain = nullptr;

namespace {

// Shown as the window title and also given to the single-instance guard as its name.
const QString title = QStringLiteral("Kestrava, 1.2.00");

// Integer division truncated toward zero, as the placement rules count.
int halfToward0(int difference)
{
    // For example, a form 5 pixels wider than the main window gives a difference of -5, which
    // halves to -2 and not -3.
    return difference / 2; // C++ division truncates toward zero
}

} // namespace

TfrmMain::TfrmMain(const QString& appDir, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TfrmMain>())
{
    // The controls inherit the window's font. It is set before they are made, so that none of
    // them lays out its text twice.
    setFont(NotebookPage::windowFont());
    m_ui->setupUi(this);
    Pictures::setForMainWindow(*m_ui);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The fixed central size, together with the fixed-size layout constraint, keeps the window
    // from being resized.
    centralWidget()->setFixedSize(658, 385);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowIcon(Pictures::programIcon());
    // Made before the single-instance check, so it also exists in a copy that hands over.
    WebFileInfo = new TWebFileInfo(this);
    configureProgramWebFileInfo(*WebFileInfo);

    // The single-instance guard acts while the window's parts are loaded, before the creation
    // sequence: a second copy hands over and never reads or writes the settings file.
    XJustOne1 = new SingleInstance(title, this);
    XJustOne1->setWindow(this);
    // In a copy that hands over, nothing below this runs: there are no panels, no bindings and no
    // FormCreate, and frmMain stays null.
    if (!XJustOne1->isFirst()) {
        m_handedOver = true;
        return;
    }

    Ui::TfrmMain& u = *m_ui;
    // Panel 1 works on the unsuffixed controls and fields, and panel 2 on the ones ending in 2.
    m_panel1 = std::make_unique<LoanPanel>(
        LoanPanel::Controls{u.edtLoan, u.cbFrequency, u.edtTerm, u.edtInterest, u.edtPayment,
                            u.edtInterestPaid, u.edtTotalPaid, u.lblTerm},
        LoanPanel::Fields{FLoan, FInterest, FTerm, FPayment, FFreqCode});
    m_panel2 = std::make_unique<LoanPanel>(
        LoanPanel::Controls{u.edtLoan2, u.cbFrequency2, u.edtTerm2, u.edtInterest2, u.edtPayment2,
                            u.edtInterestPaid2, u.edtTotalPaid2, u.lblTerm2},
        LoanPanel::Fields{FLoan2, FInterest2, FTerm2, FPayment2, FFreqCode2});
    // These defaults are the values shown only until ReadValues replaces them in FormCreate.
    m_panel1->prepare();
    m_panel2->prepare();
    u.nbkMain->setCurrentIndex(0);
    new ActiveTabColour(u.nbkMain, Qt::blue);            // the active tab's caption is blue
    u.mnuInternetEmail->menuAction()->setVisible(false); // the mail entries stay out of sight
    fitLabels();
    buildPopupMenu();
    buildStatusBar();
    // The second page is out of sight at start: its labels and screenshot are made the first
    // time it comes into sight.
    connect(u.nbkMain, &QTabWidget::currentChanged, this, [this](int index) {
        // Every switch to the second page calls buildPromoPage, and that call returns at once
        // after the first build.
        if (m_ui->nbkMain->widget(index) == m_ui->Page2)
            buildPromoPage();
    });
    m_links = LinkTable::forMainWindow(u);
    bindHandlers();

    FAppDir = appDir;
    frmMain = this;
    // FormCreate runs last because its calculations need the panels, the bindings and FAppDir to
    // be in place.
    Application::guard(this, [this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    // The panels go before the controls: a control that still has the focus (a window closed
    // before it was ever activated) must not recalculate while the window is taken apart.
    for (FieldEdit* field : findChildren<FieldEdit*>())
        field->blockSignals(true);
    // The notifiers belong to the frequency lists, and losing focus there would otherwise start a
    // recalculation.
    for (ExitNotifier* notifier : findChildren<ExitNotifier*>())
        notifier->blockSignals(true);
    // The schedule window goes with the window's children, after the host it was handed.
    if (m_schedule)
        m_scheduleView->setHost(nullptr);
    // FormDestroy
    if (frmMain == this)
        frmMain = nullptr;
    // The handler is cleared only if it is still this window, so another window's handler is left
    // in place.
    if (auto* app = Application::instance(); app && app->exceptionHandler() == this)
        app->setExceptionHandler(nullptr);
}

void TfrmMain::FormCreate()
{
    // 1. The referral tag of every web address.
    FEdition = QStringLiteral("Free");
    FRefKey = QStringLiteral("?ref=");
    // For example, the key and edition give the tag "?ref=ksv1200Free".
    FRefTag = FRefKey + QStringLiteral("ksv1200") + FEdition;
    // 2.
    setWindowTitle(title);
    // 3.
    if (FAppDir.isEmpty())
        FAppDir = QCoreApplication::applicationDirPath();
    // The trailing slash lets file names be appended directly, as in the help file path below.
    if (!FAppDir.endsWith(QLatin1Char('/')))
        FAppDir += QLatin1Char('/');
    // 4.
    FLoan = FInterest = FTerm = FPayment = 0;
    // These zeros are overwritten at once by ReadValues.
    FLoan2 = FInterest2 = FTerm2 = FPayment2 = 0;
    // 5.
    ReadValues();
    // 6.
    if (auto* app = Application::instance()) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        ApplicationActivate();
                });
        app->setExceptionHandler(this);
        // Every hint change of the application is shown in the status bar.
        bindHandler(app, &Application::hintChanged, this, [this, app] { AppOnHint(app); });
    }
    // 7.
    Help::setHelpFile(FAppDir + QStringLiteral("kestrava.hlp"));
    // 8. Only controls that ask for it show a tip; the window's hints go to the status bar.
    if (auto* app = Application::instance())
        app->setHintTiming(400, 4000);
    // 9.
    Calculate(this);
    // Passing the window as sender skips the panel's validation step, so a frequency text read
    // from the settings is mapped to its code but not rewritten.
    Calculate2(this);
    // 10. The first-run topic is offered once; the flag is set even when help fails.
    if (!FHasRun) {
        Help::command(HelpCommand::Context, 10000, this);
        // The flag reaches the disk only through SaveValuesAtExit when the window closes.
        FHasRun = true;
    }
}

// The frequency texts are placed before mapFrequency runs, so the codes follow the saved texts.
// The numbers go into the edits, where the next calculation captures them again.
void TfrmMain::ReadValues()
{
    const QString last = QStringLiteral("LastValues");
    const ProfileFile ini(SettingsFile::folder(FAppDir), QLatin1String(SettingsFile::readName));
    FLoan = SettingsFile::readNumber(ini, last, QStringLiteral("Loan"), 100000);
    FInterest = SettingsFile::readNumber(ini, last, QStringLiteral("Interest"), 8.75);
    FTerm = SettingsFile::readNumber(ini, last, QStringLiteral("term"), 360);
    // The stored payment fills the payment field, and calculate captures it into FPayment before
    // DoTheMath overwrites the field.
    FPayment = SettingsFile::readNumber(ini, last, QStringLiteral("Payment"), 786.7);
    // setFrequency sends no change signal, so reading the settings triggers no recalculation.
    m_panel1->setFrequency(
        ini.readString(last, QStringLiteral("Frequency"), FrequencyTable::defaultText()));
    FLoan2 = SettingsFile::readNumber(ini, last, QStringLiteral("Loan2"), 100000);
    FInterest2 = SettingsFile::readNumber(ini, last, QStringLiteral("Interest2"), 8.75);
    FTerm2 = SettingsFile::readNumber(ini, last, QStringLiteral("term2"), 360);
    FPayment2 = SettingsFile::readNumber(ini, last, QStringLiteral("Payment2"), 786.7);
    m_panel2->setFrequency(
        ini.readString(last, QStringLiteral("Frequency2"), FrequencyTable::defaultText()));
    FHasRun = SettingsFile::readFlag(ini, QStringLiteral("GeneralValues"), QStringLiteral("Run"));

    m_panel1->mapFrequency();
    m_panel2->mapFrequency();
    m_ui->edtLoan->setValue(FLoan);
    m_ui->edtInterest->setValue(FInterest);
    m_ui->edtTerm->setValue(FTerm);
    m_ui->edtPayment->setValue(FPayment);
    m_ui->edtLoan2->setValue(FLoan2);
    m_ui->edtInterest2->setValue(FInterest2);
    m_ui->edtTerm2->setValue(FTerm2);
    m_ui->edtPayment2->setValue(FPayment2);
}

// The numbers saved are the ones captured at the last calculation, not the current contents of the
// edits. Only the frequency texts are taken from the lists themselves.
void TfrmMain::SaveValuesAtExit()
{
    // The whole file is replaced at once, so a failed save leaves the previous one whole; the
    // error travels on and the next close writes everything again.
    const QString last = QStringLiteral("LastValues");
    ProfileFile ini(SettingsFile::folder(FAppDir), QLatin1String(SettingsFile::writeName));
    SettingsFile::writeNumber(ini, last, QStringLiteral("Loan"), FLoan);
    SettingsFile::writeNumber(ini, last, QStringLiteral("Interest"), FInterest);
    SettingsFile::writeNumber(ini, last, QStringLiteral("term"), FTerm);
    SettingsFile::writeNumber(ini, last, QStringLiteral("Payment"), FPayment);
    ini.writeString(last, QStringLiteral("Frequency"), m_ui->cbFrequency->currentText());
    SettingsFile::writeNumber(ini, last, QStringLiteral("Loan2"), FLoan2);
    SettingsFile::writeNumber(ini, last, QStringLiteral("Interest2"), FInterest2);
    SettingsFile::writeNumber(ini, last, QStringLiteral("term2"), FTerm2);
    SettingsFile::writeNumber(ini, last, QStringLiteral("Payment2"), FPayment2);
    ini.writeString(last, QStringLiteral("Frequency2"), m_ui->cbFrequency2->currentText());
    SettingsFile::writeFlag(ini, QStringLiteral("GeneralValues"), QStringLiteral("Run"), FHasRun);
    ini.save();
}

// The panel lambda takes Calculate or Calculate2 as a member-function pointer and passes the
// triggering control as sender. Because of this, only the frequency list's own signals reach the
// panel's validation step.
void TfrmMain::bindHandlers()
{
    Ui::TfrmMain& u = *m_ui;
    // Every control of a panel recalculates its own panel only.
    const auto bindPanel = [this](LoanPanel& panel, auto calculate) {
        const LoanPanel::Controls& c = panel.controls();
        for (NumEdit* edit : {c.edtLoan, c.edtPayment})
            bindHandler(edit, &NumEdit::exited, this,
                        [this, edit, calculate] { (this->*calculate)(edit); });
        for (FnpNumericEdit* edit : {c.edtTerm, c.edtInterest})
            bindHandler(edit, &FnpNumericEdit::exited, this,
                        [this, edit, calculate] { (this->*calculate)(edit); });
        QComboBox* cb = c.cbFrequency;
        const auto recalc = [this, cb, calculate] { (this->*calculate)(cb); };
        bindHandler(cb, &QComboBox::activated, this, recalc);
        // Each keystroke in the list's edit box recalculates, with validation.
        bindHandler(cb->lineEdit(), &QLineEdit::textEdited, this, recalc);
        // The notifier is a child of the list, which owns it. It reports when the list loses
        // focus.
        auto* exit = new ExitNotifier(cb);
        bindHandler(exit, &ExitNotifier::exited, this, recalc);
    };
    bindPanel(*m_panel1, &TfrmMain::Calculate);
    bindPanel(*m_panel2, &TfrmMain::Calculate2);

    // The popup menu's reset action is found by name, so buildPopupMenu must have run before this.
    for (QAction* reset :
         {u.mnuFileReset, mnuPop->findChild<QAction*>(QStringLiteral("mnuPopReset"))})
        bindHandler(reset, &QAction::triggered, this, [this, reset] { btnResetClick(reset); });
    bindHandler(u.btnReset, &QToolButton::clicked, this, [this] { btnResetClick(m_ui->btnReset); });
    bindHandler(u.btnUpdate, &QToolButton::clicked, this, [this] { ShowUpdate(); });
    bindHandler(u.mnuInternetUpdate, &QAction::triggered, this, [this] { ShowUpdate(); });
    bindHandler(u.btnHelp, &QToolButton::clicked, this, [this] { mnuHelpContentsClick(); });
    bindHandler(u.Contents1, &QAction::triggered, this, [this] { mnuHelpContentsClick(); });
    bindHandler(u.SearchforHelpOn1, &QAction::triggered, this, [this] { mnuHelpSearchClick(); });
    bindHandler(u.HowtoUseHelp1, &QAction::triggered, this, [this] { mnuHelpHowClick(); });
    bindHandler(u.btnAbout, &QToolButton::clicked, this, [this] { ShowAbout(); });
    bindHandler(u.About1, &QAction::triggered, this, [this] { ShowAbout(); });
    bindHandler(u.btnSchedule, &QToolButton::clicked, this, [this] { ShowSchedule(); });
    bindHandler(u.mnuFileSchedule, &QAction::triggered, this, [this] { ShowSchedule(); });
    bindHandler(u.mnuFileExit, &QAction::triggered, this, [this] { mnuFileExitClick(); });

    // Each link entry passes itself to GoOnline, which picks the address for that entry.
    for (QAction* link : {u.mnuInternetProductInfo, u.mnuInternetHome, u.mnuInternetFreeware,
                          u.mnuInternetSuggest, u.mnuInternetPartner1, u.mnuInternetPartner2,
                          u.mnuInternetBlog, u.mnuInternetSendSuggestions, u.mnuInternetTechSupport,
                          u.mnuInternetProduct1, u.mnuInternetProduct2, u.mnuInternetProduct3,
                          u.mnuInternetProduct4, u.mnuInternetProduct5, u.mnuInternetProduct6})
        bindHandler(link, &QAction::triggered, this, [this, link] { GoOnline(link); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from the widget that asked for it.
    const auto popup = [this](QWidget* owner) {
        return [this, owner](const QPoint& pos) { mnuPop->popup(owner->mapToGlobal(pos)); };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup(this));
    connect(u.Panel2, &QWidget::customContextMenuRequested, this, popup(u.Panel2));
}

TfrmMain::LastValues TfrmMain::lastValues(int loan) const
{
    // Any number other than 2 gives loan 1.
    if (loan == 2)
        return {FLoan2, FInterest2, FTerm2, FPayment2, FFreqCode2};
    return {FLoan, FInterest, FTerm, FPayment, FFreqCode};
}

void TfrmMain::fitLabels()
{
    // Only the labels of the first page are fitted. The second page's labels are made later by the
    // promo page.
    for (QLabel* label : m_ui->Page1->findChildren<QLabel*>())
        fitLabelToText(label);
}

void TfrmMain::buildPopupMenu()
{
    mnuPop = new QMenu(this);
    mnuPop->setObjectName(QStringLiteral("mnuPop"));
    Pictures::Entries pictures;
    const auto add = [this, &pictures](const char* name, const QString& text, const QString& icon) {
        QAction* a = mnuPop->addAction(text);
        a->setObjectName(QLatin1String(name));
        // Only entries with an icon name get a picture.
        if (!icon.isEmpty())
            pictures.emplace_back(a, icon);
        return a;
    };
    const auto separator = [this](const char* name) {
        QAction* s = mnuPop->addSeparator();
        s->setObjectName(QLatin1String(name));
        return s;
    };
    add("mnuPopReset", QStringLiteral("&Reset"), QStringLiteral("reset"));
    // The print entries and the separator before them are made but kept hidden and disabled.
    separator("N14")->setVisible(false);
    QAction* printSetup = add("mnuPopPrinterSetup", QStringLiteral("Print Setup..."), "print");
    printSetup->setVisible(false);
    printSetup->setEnabled(false);
    QAction* print = add("mnuPopPrint", QStringLiteral("&Print..."), QStringLiteral("print"));
    print->setVisible(false);
    print->setEnabled(false);
    separator("N15");
    QAction* schedule =
        add("mnuPopSchedule", QStringLiteral("Payment &Schedule..."), QStringLiteral("schedule"));
    QAction* about = add("mnuPopAbout", QStringLiteral("&About..."), QStringLiteral("about"));
    separator("N1");
    QAction* exit = add("mnuPopExit", QStringLiteral("E&xit"), QStringLiteral("exit"));
    // The pictures are attached only when the menu is shown.
    Pictures::setWhenShown(mnuPop, pictures);
    bindHandler(schedule, &QAction::triggered, this, [this] { ShowSchedule(); });
    bindHandler(about, &QAction::triggered, this, [this] { ShowAbout(); });
    bindHandler(exit, &QAction::triggered, this, [this] { mnuFileExitClick(); });
}

void TfrmMain::buildStatusBar()
{
    StatusBar* bar = m_ui->statusBar;
    StatusBarHandlers::addPanels(*bar);
    bar->setShowHints(false); // the window shows no hint pop-ups
    bindHandler(bar, &StatusBar::mouseMoved, this,
                [this, bar](Qt::KeyboardModifiers shift, int x, int y) {
                    statusBarMouseMove(bar, shift, x, y);
                });
    connect(bar, &StatusBar::panelClicked, this, &TfrmMain::statusBarPanelClick);
    bindHandler(bar, &StatusBar::resized, this, [this, bar] { statusBarResize(bar); });
}

void TfrmMain::buildPromoPage()
{
    // The screenshot label marks the page as already built.
    if (imgScreenShot)
        return;
    imgScreenShot = PromoPage::build(m_ui->Page2);
    // Made on a page that may be showing already: its panel is shown with it.
    imgScreenShot->parentWidget()->show();
    bindHandler(imgScreenShot, &ImageLabel::mouseMoved, this, [this] { imgScreenShotMouseMove(); });
    bindHandler(imgScreenShot, &ImageLabel::clicked, this,
                [this] { imgScreenShotClick(imgScreenShot); });
}

// The schedule follows the loan whether or not the calculation throws. The panel captures the
// inputs before DoTheMath, so even a failing loan reaches the schedule with its new values. The
// exception then goes on to be reported.
void TfrmMain::Calculate(const QObject* sender)
{
    try {
        m_panel1->calculate(sender);
    } catch (...) {
        followSchedule(1);
        throw;
    }
    followSchedule(1);
}

void TfrmMain::Calculate2(const QObject* sender)
{
    try {
        m_panel2->calculate(sender);
    } catch (...) {
        followSchedule(2);
        throw;
    }
    followSchedule(2);
}

// Nothing leaves this method, not even from the catch blocks of Calculate.
void TfrmMain::followSchedule(int loan) noexcept
{
    // The schedule is made from the inputs this recalculation captured, through the panel's own
    // steps; a failing loan shows its note in the schedule window and nothing more.
    if (!m_schedule)
        return;
    try {
        const LastValues v = lastValues(loan);
        m_scheduleView->setLoan(loan,
                                ScheduleInputs::fromPanel(v.loan, v.term, v.interest, v.freqCode));
    } catch (...) {
    }
}

QWidget* TfrmMain::scheduleWindow() const
{
    // Null until ShowSchedule has made the window.
    return m_schedule.data();
}

void TfrmMain::ShowSchedule()
{
    if (!m_schedule) {
        QString error;
        // A view that cannot be made is reported in a message box, and no window is kept.
        ScheduleView* view = ScheduleModule::create(
            SettingsFile::folder(FAppDir), QLatin1String(SettingsFile::writeName), this, &error);
        if (!view) {
            MessageRequest box;
            box.caption = QStringLiteral("Payment Schedule");
            box.text = ScheduleModule::missingText(error);
            box.icon = MessageIcon::Error;
            box.parent = this;
            Dialogs::message(box);
            return;
        }
        m_scheduleView = view;
        m_schedule = view->widget();
        // The host outlives each schedule window and is handed again to any later one.
        if (!m_scheduleHost)
            m_scheduleHost = std::make_unique<SchedulePanelHost>(*this);
        view->setHost(m_scheduleHost.get());
        // Closing the schedule window deletes it.
        m_schedule->setAttribute(Qt::WA_DeleteOnClose);
        // A new window receives both loans at once.
        followSchedule(1);
        followSchedule(2);
    }
    m_schedule->show();
    m_schedule->raise();
    m_schedule->activateWindow();
}

void TfrmMain::AppOnException(QObject* sender, const Exception& error)
{
    Q_UNUSED(sender);
    MessageRequest box;
    box.caption = QStringLiteral("Information");
    box.icon = MessageIcon::Information;
    box.buttons = MessageButton::Ok;
    box.defaultButton = MessageButton::Ok;
    box.escapeButton = MessageButton::Ok;
    // A math error restores loan 1's defaults even when the error came from loan 2.
    if (dynamic_cast<const EMathError*>(&error)) {
        box.text = QStringLiteral("Valid results cannot be calculated using\n\rthe variables you "
                                  "have entered.\n\r\n\rPlease try again with reasonable values.");
        Dialogs::message(box);
        // Loan 1 gets its defaults back; nothing is recalculated and loan 2 is left alone.
        m_panel1->restoreDefaults();
        // Focus is moved only when the window can take it.
        if (isVisible() && isEnabled())
            m_ui->edtLoan->setFocus(Qt::OtherFocusReason);
        return;
    }
    box.text = QStringLiteral("An unidentified error has occurred.\r\n\r\nIf you wish contact "
                              "Quorvane Software    \r\n\r\nat:  ") +
               QString::fromLatin1(Maker::supportAddress);
    Dialogs::message(box);
}

// Both panels get their defaults back and are recalculated. The clicked button or action is the
// sender, so no validation step runs.
void TfrmMain::btnResetClick(QObject* sender)
{
    m_ui->nbkMain->setCurrentIndex(0);
    m_panel1->restoreDefaults();
    m_panel2->restoreDefaults();
    m_ui->edtLoan->setFocus(Qt::OtherFocusReason);
    Calculate(sender);
    Calculate2(sender);
}

void TfrmMain::mnuFileExitClick()
{
    close();
}

void TfrmMain::mnuHelpContentsClick()
{
    Help::command(HelpCommand::Contents, 0, this);
}

void TfrmMain::mnuHelpSearchClick()
{
    Help::command(HelpCommand::PartialKey, 0, this);
}

void TfrmMain::mnuHelpHowClick()
{
    Help::command(HelpCommand::HelpOnHelp, 0, this);
}

void TfrmMain::ShowUpdate()
{
    showUpdateDialog(*this);
}

void TfrmMain::ShowAbout()
{
    showAboutBox(*this);
}

void TfrmMain::GoOnline(QObject* sender)
{
    // The address is written anew for every entry; the label opens whatever it holds.
    const QString address = m_links.addressFor(sender, FRefTag, FEdition);
    // With no address for the entry, the label keeps its previous address and still opens it.
    if (!address.isNull())
        m_ui->UrlOnline->setURL(address);
    m_ui->UrlOnline->click();
}

void TfrmMain::statusBarMouseMove(QObject*, Qt::KeyboardModifiers, int x, int)
{
    StatusBarHandlers::mouseMove(*m_ui->statusBar, x);
}

void TfrmMain::statusBarPanelClick(int panel, Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&)
{
    // Any button opens the home page; whatever goes wrong on the way is dropped silently.
    try {
        // Only the link panel goes online, with the status bar as sender.
        if (StatusBarHandlers::isLinkPanel(*m_ui->statusBar, panel))
            GoOnline(m_ui->statusBar);
    } catch (...) {
    }
}

void TfrmMain::statusBarResize(QObject*)
{
    StatusBarHandlers::resize(*m_ui->statusBar);
}

void TfrmMain::AppOnHint(QObject*)
{
    if (auto* app = Application::instance())
        StatusBarHandlers::showHint(*m_ui->statusBar, app->hint());
}

void TfrmMain::imgScreenShotMouseMove()
{
    // Nothing sets it back: from the first move on the screenshot shows the hand.
    imgScreenShot->setCursor(Qt::PointingHandCursor);
}

void TfrmMain::imgScreenShotClick(QObject*)
{
    m_ui->UrlOnline->setURL(PromoPage::screenShotAddress(FRefTag));
    m_ui->UrlOnline->click();
}

void TfrmMain::CenterForm(QWidget* form) const
{
    const QRect main = frameGeometry();
    const QRect f = form->frameGeometry();
    // For example, a 300-pixel-wide form over a 658-pixel-wide window at x = 100 is placed at 100
    // + 179 = 279. A result left of 0 is moved to 0.
    const int left = std::max(main.left() + halfToward0(main.width() - f.width()), 0);
    const int top = std::max(main.top() + halfToward0(main.height() - f.height()), 0);
    form->move(left, top);
}

void TfrmMain::FormActivate()
{
    m_ui->edtLoan->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMain::ApplicationActivate()
{
    if (QWidget* active = QApplication::activeWindow())
        active->raise();
}

void TfrmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only the first activation moves the focus; later ones give it back where it was.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TfrmMain::closeOnRequest()
{
    // A close requested during another requested close is ignored.
    if (m_closingOnRequest)
        return;
    m_closingOnRequest = true;
    // close() returns false when closeEvent ignores the event after a failed save, and the program
    // then keeps running.
    const bool closed = close();
    m_closingOnRequest = false;
    // The window is closed; the loops of dialogs still open end with the program.
    if (closed)
        QCoreApplication::exit(0);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // Help is told to quit before the save, whether or not the save succeeds.
    Help::command(HelpCommand::Quit, 0, this);
    bool saved = false;
    Application::guard(this, [&] {
        SaveValuesAtExit();
        saved = true;
    });
    // A failed save keeps the window open; the next close tries again.
    if (saved) {
        // The schedule window closes only once the save has succeeded.
        if (m_schedule)
            m_schedule->close();
        event->accept();
    } else
        event->ignore();
}
