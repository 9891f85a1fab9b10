#include "main.h"

#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/guard.h"
#include "forms/prompts.h"
#include "iTunesPlugs.h"
#include "logic/player.h"
#include "logic/settings.h"
#include "texts.h"
#include "winapi/errors.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QCloseEvent>

#include <algorithm>
#include <optional>
#include <utility>

TForm1 *Form1 = nullptr;
std::string PlayerDrive;
std::string LibraryPath;
std::int32_t NormalHeight = 0;
std::int32_t NormalWidth = 0;

namespace {

// The commands stop with a message that says what to do before they touch
// anything, when what they need is not there.
void RequirePlayer()
{
    if (!PlayerIsThere(PlayerDrive))
        throw ECommandRefused(texts::NoPlayer);
}

void RequireLibrary()
{
    if (LibraryPath.empty())
        throw ECommandRefused(texts::NoLibraryChosen);
    if (!FileIsThere(LibraryPath))
        throw ECommandRefused(texts::format(texts::NoLibrary, LibraryPath));
}

// The whole of a Windows path and where it lies on this computer, for a
// label that may cut it off; empty for no path.
QString PathToolTip(const std::string &windowsPath)
{
    if (windowsPath.empty())
        return {};
    QString tip = fromAnsi(windowsPath);
    if (const std::optional<std::string> native = NativeLocation(windowsPath))
        tip += QStringLiteral("\n") + QString::fromStdString(*native);
    return tip;
}

// The question of "MP3Player setzen", followed by the drives there are to
// choose from, one a line: "E: PLAYER (/media/anna/PLAYER)".
QString DrivePromptText()
{
    QString text = fromAnsi(texts::DrivePrompt);
    QString list;
    for (const DriveChoice &drive : PlayerDriveChoices()) {
        list += QStringLiteral("\n%1: %2 (%3)")
                    .arg(QChar::fromLatin1(drive.letter), QString::fromStdString(drive.label),
                         QString::fromStdString(drive.root));
    }
    if (!list.isEmpty())
        text += QStringLiteral("\n") + list;
    return text;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Form1>())
{
    initResources();
    ui->setupUi(this);

    // A dialog border: fixed size, only the close button in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    // The window stays on top beside the one the user works in: its tooltips
    // (the arrows, the cut-off paths) show without activating it first.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    m_placement = std::make_unique<ScreenPlacement>(this, QPoint(296, 89));
    m_button1Home = ui->Button1->pos();
    m_upDown1Home = ui->UpDown1->pos();
    setUpFonts();
    ui->UpDown1->setArrowToolTips(fromAnsi(texts::ShrinkTip), fromAnsi(texts::GrowTip));
    for (QLabel *label : {ui->Label2, ui->Label4, ui->Label5})
        setLabelText(label, label->text());

    OpenDialog1 = new OpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    setUpTimers();
    m_session = std::make_unique<SyncSession>(static_cast<SyncFront &>(*this), this);
    connectHandlers();

    // First in the tab order, so it has the focus when the window opens.
    ui->Button1->setFocus();

    Form1 = this;
    guarded(this, [this] { FormCreate(); });
    m_mountWatch = new MountWatch(this);
    connectGuarded(m_mountWatch, &MountWatch::changed, this, &TForm1::MountTableChanged);
}

TForm1::~TForm1()
{
    // A run that still goes is cancelled and ended first.
    m_session.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

// Pixel heights, which a .ui file cannot hold; missing families fall back.
void TForm1::setUpFonts()
{
    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    QFont versionFont = formFont(QStringLiteral("MS Sans Serif"), 11);
    versionFont.setBold(true);
    ui->Label1->setFont(versionFont);
    m_syncFont = formFont(QStringLiteral("Arial"), 15);
    m_syncFont.setBold(true);
    m_syncFont.setItalic(true);
    ui->Button1->setFont(m_syncFont);
}

void TForm1::setUpTimers()
{
    Timer1 = new VclTimer(200, true, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new VclTimer(20, false, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3 = new VclTimer(20, false, this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
}

void TForm1::connectHandlers()
{
    connectGuarded(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectGuarded(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectGuarded(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectGuarded(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectGuarded(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectGuarded(ui->UpDown1, &UpDown::clicked, this, &TForm1::UpDown1Click);
    connectGuarded(Timer1, &VclTimer::timeout, this, &TForm1::Timer1Timer);
    connectGuarded(Timer2, &VclTimer::timeout, this, &TForm1::Timer2Timer);
    connectGuarded(Timer3, &VclTimer::timeout, this, &TForm1::Timer3Timer);
}

bool TForm1::syncRunning() const
{
    return m_session->running();
}

const std::string &TForm1::playlistName() const
{
    return m_playlistName;
}

void TForm1::setPlaylistName(const std::string &rawName)
{
    m_playlistName = rawName;
    setLabelText(ui->Label4, fromLibraryText(rawName));
}

void TForm1::choosePlaylist(const std::string &rawName)
{
    setPlaylistName(rawName);
    storePlaylistOnPlayer();
}

// The playlist name goes to the player at once, so that a replug, a crash or
// a second start shows the one chosen last. Without a player there is nothing
// to write to, and nothing to say.
void TForm1::storePlaylistOnPlayer()
{
    if (!PlayerIsThere(PlayerDrive))
        return;
    PlayerSettings playerSettings(PlayerDrive);
    playerSettings.storePlaylist(m_playlistName);
    playerSettings.close();
}

std::string TForm1::labelText(const QLabel *label) const
{
    return toAnsi(label->text());
}

void TForm1::setLabel(QLabel *label, const std::string &text)
{
    setLabelText(label, fromAnsi(text));
    updatePathToolTips();
}

void TForm1::updatePathToolTips()
{
    const bool player = NamesPlayer(PlayerDrive);
    const std::string subDirectory = labelText(ui->Label5);
    ui->Label2->setToolTip(player ? PathToolTip(PlayerDrive + "\\") : QString());
    ui->Label3->setToolTip(PathToolTip(labelText(ui->Label3)));
    ui->Label5->setToolTip(player && !subDirectory.empty() ? PathToolTip(PlayerDrive + "\\" + subDirectory)
                                                           : QString());
}

void TForm1::Button1Click()
{
    if (m_session->running()) {
        m_session->askToCancel();
        return;
    }
    LibraryPath = labelText(ui->Label3);
    if (!NamesPlayer(PlayerDrive) || !DriveIsThere(PlayerDrive))
        lookForPlayerAgain();
    RequirePlayer();
    RequireLibrary();
    if (m_playlistName.empty())
        throw ECommandRefused(texts::NoPlaylistChosen);
    storePlaylistOnPlayer();
    SyncRequest request{LibraryPath, PlayerDrive, m_playlistName, labelText(ui->Label5)};
    PcSettings pcSettings;
    request.playlistFile = pcSettings.writesPlaylistFile();
    pcSettings.close();
    m_session->start(std::move(request));
}

void TForm1::FormCreate()
{
    QApplication::setApplicationName(fromAnsi(texts::ApplicationTitle));

    const QSize outer = outerSize(this);
    NormalHeight = outer.height();
    NormalWidth = outer.width();
    m_frameCounted = outer != size();

    PcSettings pcSettings;
    setLabel(ui->Label3, pcSettings.libraryPath());
    if (pcSettings.startsCompact())
        Timer2->setEnabled(true);
    pcSettings.close();

    PlayerDrive = FindPlayer();
    readPlayerSettings();

    setLabel(ui->Label2, PlayerLabelText(PlayerDrive));
    LibraryPath = labelText(ui->Label3);
}

void TForm1::readPlayerSettings()
{
    if (!NamesPlayer(PlayerDrive))
        return;
    PlayerSettings playerSettings(PlayerDrive);
    setPlaylistName(playerSettings.playlist());
    setLabel(ui->Label5, playerSettings.subDirectory());
    if (m_playlistName.empty())
        playerSettings.setPlaylist(texts::DefaultPlaylist);
    setPlaylistName(playerSettings.playlist());
    playerSettings.close();
}

void TForm1::MountTableChanged()
{
    if (NamesPlayer(PlayerDrive) && DriveIsThere(PlayerDrive))
        return;
    lookForPlayerAgain();
}

// The scan and the reading of the player settings file as at start-up; a
// player that is gone and not found again shows as "NOTFOUND".
void TForm1::lookForPlayerAgain()
{
    PlayerDrive = FindPlayer();
    setLabel(ui->Label2, PlayerLabelText(PlayerDrive));
    readPlayerSettings();
}

void TForm1::Button3Click()
{
    OpenDialog1->setInitialPath(ui->Label3->text());
    // A cancelled dialog changes nothing.
    if (!Prompts::openFile(this, *OpenDialog1))
        return;
    setLabel(ui->Label3, toAnsi(OpenDialog1->fileName()));
    // "Playliste" reads the chosen library at once, not only after the next Sync.
    LibraryPath = labelText(ui->Label3);

    PcSettings pcSettings;
    pcSettings.setLibraryPath(labelText(ui->Label3));
    pcSettings.close();
}

void TForm1::Button2Click()
{
    // The box shows the current letter: OK without typing, like a cancel, changes nothing.
    const QString current = NamesPlayer(PlayerDrive) ? fromAnsi(PlayerDrive.substr(0, 1)) : QString();
    const std::optional<QString> answer = Prompts::askInput(this, fromAnsi(texts::DrivePromptCaption),
                                                            DrivePromptText(), current);
    if (!answer || *answer == current)
        return;
    const std::optional<std::string> drive = DriveFromAnswer(toAnsi(*answer));
    if (!drive)
        throw ECommandRefused(texts::format(texts::NotADriveLetter, trimmedBlanks(toAnsi(*answer))));
    if (*drive == PlayerDrive)
        return;
    // A letter without a drive behind it would only end in a refused write.
    if (!DriveIsThere(*drive))
        throw ECommandRefused(texts::format(texts::NoSuchDrive, *drive));
    PlayerDrive = *drive;
    setLabel(ui->Label2, PlayerLabelText(PlayerDrive));

    // Both keys, so that the next start finds the same playlist and sub-directory.
    PlayerSettings playerSettings(PlayerDrive);
    playerSettings.setPlaylist(m_playlistName);
    playerSettings.setSubDirectory(labelText(ui->Label5));
    playerSettings.close();
}

void TForm1::Button4Click()
{
    RequireLibrary();
    Form2->setChoiceHandler([this](const std::string &rawName) { choosePlaylist(rawName); });
    ListPlaylists(LibraryPath, Form2->playlists());
    Form2->selectPlaylist(m_playlistName);
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::Button5Click()
{
    RequirePlayer();
    PlayerSettings playerSettings(PlayerDrive);

    // The box shows the current sub-directory: OK without typing, like a cancel, changes nothing.
    const QString current = ui->Label5->text();
    const std::optional<QString> answer = Prompts::askInput(this, fromAnsi(texts::SubDirPromptCaption),
                                                            fromAnsi(texts::SubDirPrompt), current);
    if (!answer || *answer == current)
        return;

    std::string subDirectory = ReplaceAll(toAnsi(*answer), "/", "\\");
    if (!subDirectory.empty()) {
        if (subDirectory.front() == '\\')
            subDirectory.erase(0, 1);
        // A lone "\" or "/" leaves nothing: that is no sub-directory, and it
        // gets no backslash, like an empty answer.
        if (!subDirectory.empty() && subDirectory.back() != '\\')
            subDirectory += '\\';
    }
    if (subDirectory == labelText(ui->Label5))
        return;
    setLabel(ui->Label5, subDirectory);

    playerSettings.setSubDirectory(labelText(ui->Label5));
    playerSettings.close();
}

void TForm1::FormClose()
{
    if (NamesPlayer(PlayerDrive)) {
        PlayerSettings playerSettings(PlayerDrive);
        playerSettings.setPlaylist(m_playlistName);
        playerSettings.close();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!m_session->allowClose()) {
        event->ignore();
        return;
    }
    guarded(this, [this] { FormClose(); });
    // Closes also after a refused write (shown by the guard): a player that
    // was removed or write-protected must never keep the program from ending.
    event->accept();
}
