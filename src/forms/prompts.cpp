/*
 * Puts questions and notices to the user in modal dialogs, keeps a record of them and takes
 * answers queued beforehand. The three kinds of prompt follow one path: record the prompt, take
 * the front of that kind's queue, else give up when unattended, else build and run a real dialog.
 * Boxes need no answer, so they are recorded and then shown or dropped. The queues, the records
 * and the unattended switch live in one process-wide object reached through seam(). File names are
 * held as Windows paths; they become native ones for the file dialog, and its result is turned
 * back.
 */
#include "forms/prompts.h"

#include "common/cp1252.h"
#include "forms/ansi.h"
#include "linux/drives.h"
#include "linux/paths.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <deque>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Answers are taken from the front of the deques and records are appended to the vectors, so both
// keep the order of the calls. Each kind has a queue of its own: a queued question answer is not
// used up by an input box.
struct Seam
{
    bool unattended = false;
    // nullopt stands for a cancel.
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> openFiles;
    std::deque<bool> questions;
    std::vector<Prompts::Box> boxes;
    std::vector<Prompts::Prompt> prompts;
};

Seam &seam()
{
    // Built on the first call and kept until the program ends. Nothing here locks it, so callers
    // have to stay on one thread, as the dialogs must anyway.
    static Seam instance;
    return instance;
}

// The part of a Windows path before its last separator, or empty.
std::string windowsFolderOf(const std::string &path)
{
    // Either separator counts. "E:\Music\lib.xml" gives "E:\Music", and "E:\lib.xml" gives "E:"
    // without a trailing separator.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string windowsNameOf(const std::string &path)
{
    // A path without a separator is already a name and comes back whole; one that ends in a
    // separator gives an empty name.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void showBox(QWidget *parent, const QString &text, Prompts::Icon icon, const QString &details = QString())
{
    // Recorded before the unattended check and before exec() blocks, so boxes() holds the entry in
    // both modes, even while the box is still open.
    seam().boxes.push_back({fromAnsi(texts::ApplicationTitle), text, icon, details});
    if (seam().unattended)
        return;
    Prompts::makeBox(parent, text, icon, details)->exec();
}

// The message box's details button takes its two captions from the
// application's translators; this one gives them in German.
class DetailsButtonTranslator : public QTranslator
{
public:
    // No translation file is loaded, so the base class would call itself empty; this tells Qt that
    // there are texts to be had here.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        (void)disambiguation, (void)n;
        // A null string means "not known here", and Qt goes on to its other translators. Other
        // texts of the application are therefore untouched.
        if (qstrcmp(context, "QMessageBox") != 0)
            return QString();
        if (qstrcmp(sourceText, "Show Details...") == 0)
            return fromAnsi(texts::ShowDetails);
        if (qstrcmp(sourceText, "Hide Details...") == 0)
            return fromAnsi(texts::HideDetails);
        return QString();
    }
};

void installDetailsButtonTranslator()
{
    // Installed once, however many boxes have details. Without an application object nothing is
    // remembered, so a later call tries again.
    static DetailsButtonTranslator *translator = nullptr;
    if (translator || !QCoreApplication::instance())
        return;
    translator = new DetailsButtonTranslator;
    // The application owns the translator and deletes it at its own end.
    translator->setParent(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
}

} // namespace

InputBox::InputBox(QWidget *parent, const QString &caption, const QString &prompt, const QString &defaultText)
    : QDialog(parent), m_default(defaultText)
{
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_prompt = new QLabel(prompt, this);
    // Plain text, so that a "<" in the prompt is shown as it is and not read as markup.
    m_prompt->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(255);
    m_edit->setText(defaultText);
    m_edit->selectAll();
    m_edit->setMinimumWidth(m_prompt->sizeHint().width());

    auto *buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    m_ok = buttons->addButton(fromAnsi(texts::OkButton), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(fromAnsi(texts::CancelButton), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it; a longer
    // prompt widens it through the field's minimum width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString InputBox::answer() const
{
    // A box that was never run also gives the default, because result() is Accepted only after
    // accept().
    return result() == QDialog::Accepted ? m_edit->text() : m_default;
}

OpenDialog::OpenDialog(QObject *parent)
    : QObject(parent), m_fileName(fromAnsi(texts::LibraryFileName)), m_filter(fromAnsi(texts::LibraryFilter))
{ }

QString Prompts::inputBox(QWidget *parent, const QString &caption, const QString &prompt, const QString &defaultText)
{
    // The default stands in for a cancel only: an emptied field confirmed with OK comes back as an
    // empty text.
    return askInput(parent, caption, prompt, defaultText).value_or(defaultText);
}

std::optional<QString> Prompts::askInput(QWidget *parent, const QString &caption, const QString &prompt,
                                         const QString &defaultText)
{
    Seam &s = seam();
    s.prompts.push_back({Kind::Input, caption, prompt, defaultText});
    // Queued answers come before the unattended check, so they work in both modes; an empty
    // optional in the queue plays the cancel.
    if (!s.inputs.empty()) {
        const std::optional<QString> answer = s.inputs.front();
        s.inputs.pop_front();
        if (!answer)
            return std::nullopt;
        // Cut to the length the edit field allows, so a queued answer cannot be longer than a
        // typed one.
        return answer->left(255);
    }
    if (s.unattended)
        return std::nullopt;
    InputBox box(parent, caption, prompt, defaultText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.edit()->text();
}

bool Prompts::openFile(QWidget *parent, OpenDialog &dialog)
{
    Seam &s = seam();
    // The folder is recorded as asked for, before it is known whether it exists.
    const std::string folder = windowsFolderOf(toAnsi(dialog.initialPath()));
    s.prompts.push_back({Kind::OpenFile, dialog.filter(), fromAnsi(folder), dialog.fileName()});
    if (!s.openFiles.empty()) {
        const std::optional<QString> answer = s.openFiles.front();
        s.openFiles.pop_front();
        if (!answer)
            return false;
        dialog.setFileName(*answer);
        return true;
    }
    if (s.unattended)
        return false;

    QFileDialog box(parent, fromAnsi(texts::OpenDialogTitle));
    // Qt's own dialog, so that the drive folders can stand in its side bar
    // and it looks the same on every desktop.
    box.setOption(QFileDialog::DontUseNativeDialog);
    // Keeps the "(*.xml)" pattern added below out of the file-type list, which then shows the
    // filter text alone.
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    // The filter text names no pattern of its own; the library file is XML.
    box.setNameFilter(dialog.filter() + QStringLiteral(" (*.xml)"));
    box.setLabelText(QFileDialog::LookIn, fromAnsi(texts::OpenDialogLookIn));
    box.setLabelText(QFileDialog::FileName, fromAnsi(texts::OpenDialogFileName));
    box.setLabelText(QFileDialog::FileType, fromAnsi(texts::OpenDialogFileType));
    box.setLabelText(QFileDialog::Accept, fromAnsi(texts::OpenDialogTitle));
    box.setLabelText(QFileDialog::Reject, fromAnsi(texts::CancelButton));

    QList<QUrl> sidebar;
    for (const MappedDrive &drive : mappedDrives())
        sidebar.append(QUrl::fromLocalFile(QString::fromStdString(drive.root)));
    box.setSidebarUrls(sidebar);

    // An initial path without a folder, one with no native form, or a folder that is not there
    // leaves the dialog in its default directory. The error_code overload turns a failed lookup
    // into "no directory" instead of an exception.
    if (!folder.empty()) {
        if (const auto native = toNativePath(folder)) {
            std::error_code ec;
            if (fs::is_directory(*native, ec))
                box.setDirectory(QString::fromStdString(*native));
        }
    }
    // The name alone is preselected, since the folder was settled above from the initial path. A
    // stored "E:\Music\lib.xml" preselects "lib.xml".
    box.selectFile(fromAnsi(windowsNameOf(toAnsi(dialog.fileName()))));

    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
        return false;
    dialog.setFileName(fromAnsi(windowsPathFromNative(box.selectedFiles().first().toStdString())));
    return true;
}

void Prompts::message(QWidget *parent, const QString &text)
{
    showBox(parent, text, Icon::None);
}

void Prompts::warning(QWidget *parent, const QString &text)
{
    showBox(parent, text, Icon::Warning);
}

void Prompts::error(QWidget *parent, const QString &text)
{
    showBox(parent, text, Icon::Error);
}

void Prompts::warning(QWidget *parent, const QString &text, const QString &details)
{
    showBox(parent, text, Icon::Warning, details);
}

std::unique_ptr<QMessageBox> Prompts::makeBox(QWidget *parent, const QString &text, Icon icon, const QString &details)
{
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    if (icon == Icon::Warning)
        shown = QMessageBox::Warning;
    else if (icon == Icon::Error)
        shown = QMessageBox::Critical;
    auto box = std::make_unique<QMessageBox>(shown, fromAnsi(texts::ApplicationTitle), text, QMessageBox::Ok, parent);
    // The text may hold file names or titles, so it must not be taken for markup.
    box->setTextFormat(Qt::PlainText);
    // A short text such as "Abgeschlossen!" would make the box narrower than
    // its caption, and window managers then cut "MelodropPC" down to "M...C".
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(220, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    if (!details.isEmpty()) {
        // Has to come before setDetailedText, which creates the details button and looks up its
        // captions at that moment.
        installDetailsButtonTranslator();
        box->setDetailedText(details);
    }
    return box;
}

bool Prompts::question(QWidget *parent, const QString &text, bool defaultYes)
{
    Seam &s = seam();
    // The default button is not part of the record; the default text stays empty for a question.
    s.prompts.push_back({Kind::Question, fromAnsi(texts::ApplicationTitle), text, QString()});
    if (!s.questions.empty()) {
        const bool yes = s.questions.front();
        s.questions.pop_front();
        return yes;
    }
    if (s.unattended)
        return false;
    // exec() returns the standard button's value, which does not depend on the caption put on it.
    return makeQuestion(parent, text, defaultYes)->exec() == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> Prompts::makeQuestion(QWidget *parent, const QString &text, bool defaultYes)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, fromAnsi(texts::ApplicationTitle), text,
                                             QMessageBox::Yes | QMessageBox::No, parent);
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Yes)->setText(fromAnsi(texts::YesButton));
    box->button(QMessageBox::No)->setText(fromAnsi(texts::NoButton));
    box->setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Set apart from the default button: with defaultYes, Enter answers yes while Escape still
    // answers no.
    box->setEscapeButton(QMessageBox::No);
    return box;
}

void Prompts::setUnattended(bool unattended)
{
    seam().unattended = unattended;
}

void Prompts::presetInput(const QString &answer)
{
    seam().inputs.emplace_back(answer);
}

void Prompts::presetInputCancel()
{
    seam().inputs.emplace_back(std::nullopt);
}

void Prompts::presetOpenFile(const QString &windowsPath)
{
    seam().openFiles.emplace_back(windowsPath);
}

void Prompts::presetOpenFileCancel()
{
    seam().openFiles.emplace_back(std::nullopt);
}

void Prompts::presetQuestion(bool yes)
{
    seam().questions.push_back(yes);
}

int Prompts::pendingAnswers()
{
    // Queued cancels count as answers too. A sum above zero after a run means that fewer prompts
    // came up than were prepared.
    return static_cast<int>(seam().inputs.size() + seam().openFiles.size() + seam().questions.size());
}

const std::vector<Prompts::Box> &Prompts::boxes()
{
    // A reference to the live list: later boxes extend it and reset() empties it, so copy entries
    // that must outlast either.
    return seam().boxes;
}

const std::vector<Prompts::Prompt> &Prompts::prompts()
{
    return seam().prompts;
}

void Prompts::reset()
{
    Seam &s = seam();
    s.inputs.clear();
    s.openFiles.clear();
    s.questions.clear();
    s.boxes.clear();
    s.prompts.clear();
}

std::string windowsPathFromNative(const std::string &nativePath)
{
    // With a drive E: rooted at /mnt/e, "/mnt/e/a/b.xml" becomes "E:\a\b.xml".
    if (std::optional<std::string> windowsPath = windowsPathOf(nativePath))
        return std::move(*windowsPath);
    // On no drive (drives/ gives Z: to another folder): the engine cannot
    // reach it by a drive letter, so it keeps the native form and a later
    // open reports the file as missing.
    return utf8ToCp1252(nativePath);
}
