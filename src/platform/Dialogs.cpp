/*
 * Routes every message box and Save dialog through one DialogProvider. That provider is the one
 * set by setProvider(), or a Qt-backed one built on first use. The Qt provider translates the
 * request types to QMessageBox and QFileDialog and back. save() repeats the dialog until it gets a
 * name that saveRefusal() accepts or the user cancels, reopening it in the nearest existing
 * folder. Text shown in a box first goes through displayText(), so "\r" line breaks become "\n".
 */
#include "platform/Dialogs.h"

#include "platform/Application.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::StandardButton toStandard(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QMessageBox::Ok;
    case MessageButton::Cancel:
        return QMessageBox::Cancel;
    case MessageButton::Yes:
        return QMessageBox::Yes;
    case MessageButton::No:
        return QMessageBox::No;
    // None, and any value outside the switch, ends as NoButton.
    case MessageButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

MessageButton fromStandard(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageButton::Ok;
    case QMessageBox::Cancel:
        return MessageButton::Cancel;
    case QMessageBox::Yes:
        return MessageButton::Yes;
    case QMessageBox::No:
        return MessageButton::No;
    // Any answer that is not one of the four mapped buttons comes back as None.
    default:
        return MessageButton::None;
    }
}

QMessageBox::Icon toIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The Qt Save dialog, which refuses a name that the request does not allow and stays open.
class SaveFileDialog : public QFileDialog
{
public:
    explicit SaveFileDialog(const SaveRequest& request)
        : QFileDialog(request.parent, request.title, request.folder), m_request(request)
    {}

    void accept() override
    {
        // The desktop's own dialog has closed before its name arrives here: Dialogs::save then
        // refuses it and shows the dialog again.
        const bool desktopDialog = testAttribute(Qt::WA_DontShowOnScreen);
        const QStringList files = selectedFiles();
        if (!desktopDialog && !files.isEmpty()) {
            const QString refusal = Dialogs::saveRefusal(m_request, files.constFirst());
            if (!refusal.isEmpty()) {
                Dialogs::showSaveRefusal(m_request, refusal, this);
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    SaveRequest m_request;
};

class QtDialogProvider : public DialogProvider
{
public:
    // The box is plain text, so markup in a message shows literally. The default and escape
    // buttons are set only when the request names one.
    MessageButton showMessage(const MessageRequest& request) override
    {
        QMessageBox box(toIcon(request.icon), request.caption, Dialogs::displayText(request.text),
                        QMessageBox::NoButton, request.parent);
        box.setTextFormat(Qt::PlainText);
        for (MessageButton b :
             {MessageButton::Yes, MessageButton::No, MessageButton::Ok, MessageButton::Cancel}) {
            if (request.buttons.testFlag(b))
                box.addButton(toStandard(b));
        }
        if (request.defaultButton != MessageButton::None)
            box.setDefaultButton(toStandard(request.defaultButton));
        if (request.escapeButton != MessageButton::None)
            box.setEscapeButton(toStandard(request.escapeButton));
        const int answer = box.exec();
        return fromStandard(answer);
    }

    SaveAnswer showSave(const SaveRequest& request) override
    {
        SaveFileDialog dialog(request);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QStringList names;
        // The pattern is added to a filter's name only when the name does not already end with it.
        // "Application" with "*.EXE" becomes "Application (*.EXE)", while "Application (*.EXE)" is
        // kept as it is.
        for (const FileFilter& f : request.filters) {
            const QString suffix = QStringLiteral("(%1)").arg(f.pattern);
            names << (f.name.endsWith(suffix) ? f.name : f.name + QLatin1Char(' ') + suffix);
        }
        dialog.setNameFilters(names);
        // filterIndex is 1-based. A value outside 1..count leaves the dialog's own choice.
        if (request.filterIndex >= 1 && request.filterIndex <= names.size())
            dialog.selectNameFilter(names.at(request.filterIndex - 1));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        SaveAnswer answer;
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return answer;
        answer.accepted = true;
        answer.fileName = dialog.selectedFiles().constFirst();
        // indexOf gives -1 when the chosen filter is not in the list, which would make 0. The
        // answer then falls back to the first filter.
        answer.filterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
        if (answer.filterIndex < 1)
            answer.filterIndex = 1;
        return answer;
    }
};

QtDialogProvider& qtProvider()
{
    static QtDialogProvider provider;
    return provider;
}

// Null means the Qt provider is used.
DialogProvider* current = nullptr;

} // namespace

namespace Dialogs {

MessageButton message(const MessageRequest& request)
{
    return provider()->showMessage(request);
}

SaveAnswer save(const SaveRequest& request)
{
    SaveRequest shown = request;
    for (;;) {
        const SaveAnswer answer = provider()->showSave(shown);
        if (!answer.accepted)
            return answer;
        // The check runs against the caller's request. Only the folder, the name and the filter of
        // `shown` change between rounds.
        const QString refusal = saveRefusal(request, answer.fileName);
        if (refusal.isEmpty())
            return answer;
        // The refusal box goes over the request's parent, because the dialog has already closed.
        showSaveRefusal(request, refusal, request.parent);
        // Back in the nearest folder that exists, with the name and the filter the user chose.
        QString folder = QFileInfo(answer.fileName).absolutePath();
        // This walks up to the nearest existing ancestor. For example, "/a/gone/deeper/f.txt"
        // tries "/a/gone/deeper", then "/a/gone", then "/a". A root whose parent is itself ends
        // the walk.
        while (!QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                break;
            folder = parent;
        }
        // When no ancestor exists at all, the dialog opens in the caller's folder again.
        shown.folder = QFileInfo(folder).isDir() ? folder : request.folder;
        shown.fileName = QFileInfo(answer.fileName).fileName();
        shown.filterIndex = answer.filterIndex;
    }
}

QString saveRefusal(const SaveRequest& request, const QString& fileName)
{
    if (!request.pathMustExist)
        return {};
    const QFileInfo folder(QFileInfo(fileName).absolutePath());
    if (folder.isDir())
        return {};
    // The "\r" in this message becomes a line break through displayText().
    return QStringLiteral("The folder \"%1\" does not exist.\rCheck the name and try again.")
        .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
}

void showSaveRefusal(const SaveRequest& request, const QString& refusal, QWidget* dialog)
{
    MessageRequest box;
    // Without a title in the request, the box is captioned "Save As".
    box.caption = request.title.isEmpty() ? QStringLiteral("Save As") : request.title;
    box.text = refusal;
    box.icon = MessageIcon::Exclamation;
    box.parent = dialog;
    message(box);
}

void showMessage(const QString& text, QWidget* parent)
{
    MessageRequest request;
    // The caption stays empty when no Application object exists.
    request.caption = Application::instance() ? Application::instance()->title() : QString();
    request.text = text;
    request.parent = parent;
    message(request);
}

void setProvider(DialogProvider* provider)
{
    current = provider;
}

DialogProvider* provider()
{
    return current ? current : &qtProvider();
}

QString displayText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // A "\r\n" or "\n\r" pair counts as one break, while two "\n" in a row stay two breaks. For
    // example, "a\r\n\rb" becomes "a\n\nb".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if ((c == u'\r' && next == u'\n') || (c == u'\n' && next == u'\r')) {
            out += u'\n';
            ++i;
        } else if (c == u'\r') {
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace Dialogs
