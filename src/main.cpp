#include "main.h"

#include "Unit2.h"
#include "iTunesPlugs.h"
#include "platform/ansi.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "syncrun.h"
#include "texts.h"

// uic names setupUi's parameter after the form, which is also the global's name.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_main.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

TForm1 *Form1 = nullptr;
std::string PlayerDrive;
std::string LibraryPath;
std::int32_t NormalHeight = 0;
std::int32_t NormalWidth = 0;

namespace {

// Compact mode: the outer size the shrink goes down to, and the step.
constexpr int CompactHeight = 70;
constexpr int CompactWidth = 118;
constexpr int Step = 5;
// Ticks an animation waits for the window system to follow its last step
// before it takes the window's size as the window system's last word.
constexpr int FollowTicks = 25;

bool NamesPlayer(const std::string &drive)
{
    return !drive.empty() && drive != texts::NotFound;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimmedBlanks(const std::string &text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The drive an answer to the drive prompt names, as "E:": a letter in either
// case, optionally followed by ":" or ":\", blanks around allowed. Nothing
// for any other answer.
std::optional<std::string> DriveFromAnswer(const std::string &answer)
{
    const std::string text = trimmedBlanks(answer);
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    const char letter = text[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter)
        return std::nullopt;
    const std::string rest = text.substr(1);
    if (!rest.empty() && rest != ":" && rest != ":\\" && rest != ":/")
        return std::nullopt;
    return std::string{static_cast<char>(letter & ~0x20), ':'};
}

// The player drive is there: named, and its root is a folder that answers.
bool PlayerIsThere()
{
    if (!NamesPlayer(PlayerDrive))
        return false;
    const std::optional<std::string> root = toNativePath(PlayerDrive + "\\");
    std::error_code ec;
    return root && std::filesystem::is_directory(*root, ec);
}

// A file, not a folder, is there under the Windows path.
bool FileIsThere(const std::string &windowsPath)
{
    if (windowsPath.empty())
        return false;
    const std::optional<std::string> native = toNativePath(windowsPath);
    std::error_code ec;
    return native && std::filesystem::is_regular_file(*native, ec);
}

// The commands stop with a message that says what to do before they touch
// anything, when what they need is not there.
void RequirePlayer()
{
    if (!PlayerIsThere())
        throw ECommandRefused(texts::NoPlayer);
}

void RequireLibrary()
{
    if (LibraryPath.empty())
        throw ECommandRefused(texts::NoLibraryChosen);
    if (!FileIsThere(LibraryPath))
        throw ECommandRefused(texts::format(texts::NoLibrary, LibraryPath));
}

// The library a copied iTunes folder brings along, proposed when none is set
// yet: ~/Music/iTunes/iTunes Music Library.xml, in the Windows view of its
// path, when that file is there.
std::string ProposedLibrary()
{
    const char *home = std::getenv("HOME");
    if (!home || *home != '/')
        return {};
    const std::string native = std::string(home) + "/Music/iTunes/" + texts::LibraryFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return {};
    return windowsPathOf(native).value_or(std::string());
}

// The whole of a Windows path and where it lies on this computer, for a
// label that may cut it off; empty for no path.
QString PathToolTip(const std::string &windowsPath)
{
    if (windowsPath.empty())
        return {};
    QString tip = fromAnsi(windowsPath);
    const std::optional<std::string> native = toNativePath(windowsPath);
    if (!native)
        return tip;
    // Where the drive's entry leads, not the entry itself.
    std::error_code ec;
    std::string shown = std::filesystem::weakly_canonical(*native, ec).string();
    if (ec)
        shown = *native;
    if (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return tip + QStringLiteral("\n") + QString::fromStdString(shown);
}

// What Label2 shows for a drive.
std::string PlayerLabelText(const std::string &drive)
{
    if (drive == texts::NotFound)
        return texts::NoPlayerLabel;
    return texts::PlayerAtPrefix + drive;
}

// The last drive from D to Z whose root holds the player index; A to C are
// never asked, so the scan touches no floppy and no system drive.
void FindPlayer()
{
    PlayerDrive = texts::NotFound;
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        const std::string drive{letter, ':'};
        if (FileAge(drive + "\\" + texts::PlayerIndexName) != -1)
            PlayerDrive = drive;
    }
}

// True while the drive of a player text leads to a folder.
bool DriveIsThere(const std::string &drive)
{
    return isFolder(drive + "\\");
}

// The question of "MP3Player setzen", followed by the drives there are to
// choose from, one a line: "E: PLAYER (/media/anna/PLAYER)". Z:, the file
// system's root, is no player.
QString DrivePromptText()
{
    QString text = fromAnsi(texts::DrivePrompt);
    QString list;
    for (const MappedDrive &drive : mappedDrives()) {
        if (drive.kind == DriveKind::FileSystemRoot)
            continue;
        list += QStringLiteral("\n%1: %2 (%3)")
                    .arg(QChar::fromLatin1(drive.letter), QString::fromStdString(drive.label),
                         QString::fromStdString(drive.resolvedRoot));
    }
    if (!list.isEmpty())
        text += QStringLiteral("\n") + list;
    return text;
}

// Bytes as megabytes of 1,000,000 bytes (as players and sticks are sold),
// with one decimal after a comma. Rounded up for what a run needs and down
// for what is free, so the shown figures never make a run look as if it fits.
std::string megabytes(std::uint64_t bytes, bool roundUp)
{
    constexpr std::uint64_t tenth = 100000;
    const std::uint64_t tenths = bytes / tenth + (roundUp && bytes % tenth != 0 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ",%" PRIu64, tenths / 10, tenths % 10);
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

    // Pixel heights, which a .ui file cannot hold; missing families fall back.
    setFont(formFont(QStringLiteral("MS Sans Serif"), 11));
    QFont versionFont = formFont(QStringLiteral("MS Sans Serif"), 11);
    versionFont.setBold(true);
    ui->Label1->setFont(versionFont);
    QFont syncFont = formFont(QStringLiteral("Arial"), 15);
    syncFont.setBold(true);
    syncFont.setItalic(true);
    ui->Button1->setFont(syncFont);
    m_syncFont = syncFont;
    ui->UpDown1->setArrowToolTips(fromAnsi(texts::ShrinkTip), fromAnsi(texts::GrowTip));
    for (QLabel *label : {ui->Label2, ui->Label4, ui->Label5})
        setLabelText(label, label->text());

    OpenDialog1 = new OpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    Timer1 = new VclTimer(200, true, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new VclTimer(20, false, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3 = new VclTimer(20, false, this);
    Timer3->setObjectName(QStringLiteral("Timer3"));

    connectGuarded(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connectGuarded(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connectGuarded(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connectGuarded(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connectGuarded(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connectGuarded(ui->UpDown1, &UpDown::clicked, this, &TForm1::UpDown1Click);
    connectGuarded(Timer1, &VclTimer::timeout, this, &TForm1::Timer1Timer);
    connectGuarded(Timer2, &VclTimer::timeout, this, &TForm1::Timer2Timer);
    connectGuarded(Timer3, &VclTimer::timeout, this, &TForm1::Timer3Timer);

    // First in the tab order, so it has the focus when the window opens.
    ui->Button1->setFocus();

    Form1 = this;
    guarded(this, [this] { FormCreate(); });
    watchMountTable();
}

TForm1::~TForm1()
{
    // Its destructor cancels a run that still goes and waits for its end.
    m_syncRun.reset();
    // The watch goes before the descriptor it watches.
    delete m_mountWatch;
    if (m_mountTable >= 0)
        ::close(m_mountTable);
    if (Form1 == this)
        Form1 = nullptr;
}

bool TForm1::syncRunning() const
{
    return m_syncRun != nullptr;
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
    if (!PlayerIsThere())
        return;
    SettingsFile playerSettings(PlayerDrive + texts::PlayerSettingsSuffix);
    if (playerSettings.read(texts::SectionMelodrop, texts::KeyPlaylist) != m_playlistName)
        playerSettings.write(texts::SectionMelodrop, texts::KeyPlaylist, m_playlistName);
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

// Compact mode shows only Button1 and UpDown1 on the white band: the rest
// (the logo above all) would peek out around them.
void TForm1::setFullLayoutVisible(bool visible)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{ui->GroupBox1, ui->Image1, ui->Label6})
        widget->setVisible(visible);
}

void TForm1::Button1Click()
{
    if (m_syncRun) {
        if (askToCancel())
            m_syncRun->cancel();
        askDeferred();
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
    SettingsFile pcSettings(texts::PcSettingsFile);
    request.playlistFile = pcSettings.read(texts::SectionMelodrop, texts::KeyPlaylistFile) != "0";
    pcSettings.close();

    m_syncRun = std::make_unique<SyncRun>(std::move(request));
    // What a run sent is delivered after it; the run's number keeps what a
    // run ended for a close still had under way away from a later run.
    const int run = ++m_syncRunNumber;
    auto ofThisRun = [this, run](auto handler) {
        return [this, run, handler](auto... args) {
            if (run == m_syncRunNumber)
                guarded(this, [&] { (this->*handler)(args...); });
        };
    };
    connect(m_syncRun.get(), &SyncRun::readingLibrary, this, ofThisRun(&TForm1::syncReadingLibrary),
            Qt::QueuedConnection);
    connect(m_syncRun.get(), &SyncRun::copying, this, ofThisRun(&TForm1::syncCopying), Qt::QueuedConnection);
    connect(m_syncRun.get(), &SyncRun::roomQuestion, this, ofThisRun(&TForm1::syncRoomQuestion),
            Qt::QueuedConnection);
    connect(m_syncRun.get(), &SyncRun::deleteQuestion, this, ofThisRun(&TForm1::syncDeleteQuestion),
            Qt::QueuedConnection);
    connect(m_syncRun.get(), &SyncRun::finished, this, ofThisRun(&TForm1::syncFinished), Qt::QueuedConnection);
    setRunInputsEnabled(false);
    syncReadingLibrary();
    m_syncRun->start();
}

void TForm1::FormCreate()
{
    QApplication::setApplicationName(fromAnsi(texts::ApplicationTitle));

    const QSize outer = outerSize(this);
    NormalHeight = outer.height();
    NormalWidth = outer.width();
    m_frameCounted = outer != size();

    SettingsFile pcSettings(texts::PcSettingsFile);
    std::string library = pcSettings.read(texts::SectionITunes, texts::KeyPath);
    if (library.empty())
        library = ProposedLibrary();
    setLabel(ui->Label3, library);
    if (pcSettings.read(texts::SectionMelodrop, texts::KeyWindowMode) == texts::WindowModeMini)
        Timer2->setEnabled(true);
    pcSettings.close();

    FindPlayer();
    readPlayerSettings();

    setLabel(ui->Label2, PlayerLabelText(PlayerDrive));
    LibraryPath = labelText(ui->Label3);
}

void TForm1::readPlayerSettings()
{
    if (!NamesPlayer(PlayerDrive))
        return;
    SettingsFile playerSettings(PlayerDrive + texts::PlayerSettingsSuffix);
    setPlaylistName(playerSettings.read(texts::SectionMelodrop, texts::KeyPlaylist));
    setLabel(ui->Label5, playerSettings.read(texts::SectionMelodrop, texts::KeySubDirectory));
    if (m_playlistName.empty())
        playerSettings.write(texts::SectionMelodrop, texts::KeyPlaylist, texts::DefaultPlaylist);
    setPlaylistName(playerSettings.read(texts::SectionMelodrop, texts::KeyPlaylist));
    playerSettings.close();
}

// The kernel marks the mount table as changed for poll (an exceptional
// condition) whenever a volume is mounted or unmounted; a table that is a
// plain file never shows one, and MountTableChanged is then only called
// directly.
void TForm1::watchMountTable()
{
    m_mountTable = ::open(mountTablePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountTable < 0)
        return;
    m_mountWatch = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
    m_mountWatch->setObjectName(QStringLiteral("MountWatch"));
    connectGuarded(m_mountWatch, &QSocketNotifier::activated, this, &TForm1::MountTableChanged);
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
    FindPlayer();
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

    SettingsFile pcSettings(texts::PcSettingsFile);
    pcSettings.write(texts::SectionITunes, texts::KeyPath, labelText(ui->Label3));
    pcSettings.close();
}

void TForm1::Button2Click()
{
    // The box shows the current letter: OK without typing, like a cancel, changes nothing.
    const QString current = NamesPlayer(PlayerDrive) ? fromAnsi(PlayerDrive.substr(0, 1)) : QString();
    const std::optional<QString> answer =
        Prompts::askInput(this, fromAnsi(texts::DrivePromptCaption), DrivePromptText(), current);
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
    SettingsFile playerSettings(PlayerDrive + texts::PlayerSettingsSuffix);
    playerSettings.write(texts::SectionMelodrop, texts::KeyPlaylist, m_playlistName);
    playerSettings.write(texts::SectionMelodrop, texts::KeySubDirectory, labelText(ui->Label5));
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
    SettingsFile playerSettings(PlayerDrive + texts::PlayerSettingsSuffix);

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

    playerSettings.write(texts::SectionMelodrop, texts::KeySubDirectory, labelText(ui->Label5));
    playerSettings.close();
}

void TForm1::Timer1Timer()
{
    static const std::array<std::pair<const char *, const char *>, 9> rules{{
        {"MelodropPC  ", "MelodropPC "},
        {"MelodropPC    >", "MelodropPC  "},
        {"MelodropPC >>", "MelodropPC    >"},
        {"MelodropPC >", "MelodropPC >>"},
        {"MelodropPC", "MelodropPC >"},
        {"MelodropPC <", "MelodropPC"},
        {"MelodropPC <<", "MelodropPC <"},
        {"MelodropPC    <", "MelodropPC <<"},
        {"MelodropPC ", "MelodropPC    <"},
    }};
    // Each rule reads the caption anew, so one tick can fire two rules.
    for (const auto &[from, to] : rules) {
        if (windowTitle() == QLatin1String(from))
            setWindowTitle(QLatin1String(to));
    }
}

void TForm1::Timer2Timer()
{
    countFrameIntoNormalSize();
    if (!lastStepFollowed()) {
        if (m_unfollowedTicks > FollowTicks)
            endAnimation(Timer2, false);
        return;
    }
    if (outerSize(this).height() > CompactHeight) {
        if (!stepSize(0, -Step)) {
            endAnimation(Timer2, false);
            return;
        }
    }
    if (outerSize(this).height() > CompactHeight)
        return;
    if (outerSize(this).width() > CompactWidth) {
        if (!stepSize(-Step, 0)) {
            endAnimation(Timer2, false);
            return;
        }
    }
    if (outerSize(this).width() <= CompactWidth) {
        Timer2->setEnabled(false);
        ui->Label1->hide();
        setFullLayoutVisible(false);
        m_requestedClient = QSize();
    }
}

void TForm1::UpDown1Click(UpDown::Arrow arrow)
{
    SettingsFile pcSettings(texts::PcSettingsFile);
    pcSettings.write(texts::SectionMelodrop, texts::KeyWindowMode,
                     arrow == UpDown::Arrow::Up ? texts::WindowModeMini : texts::WindowModeNormal);
    pcSettings.close();

    if (arrow == UpDown::Arrow::Up) {
        Timer2->setEnabled(true);
        Timer3->setEnabled(false);
    } else {
        Timer2->setEnabled(false);
        Timer3->setEnabled(true);
    }
}

void TForm1::Timer3Timer()
{
    setFullLayoutVisible(true);
    countFrameIntoNormalSize();
    if (!lastStepFollowed()) {
        if (m_unfollowedTicks > FollowTicks)
            endAnimation(Timer3, true);
        return;
    }
    // A step never goes past the created size: after a shrink that the window
    // system cut short the size is off the 5-pixel grid, and the restore must
    // still end exactly at NormalHeight x NormalWidth.
    if (outerSize(this).height() < NormalHeight) {
        if (!stepSize(0, std::min(Step, NormalHeight - outerSize(this).height()))) {
            endAnimation(Timer3, true);
            return;
        }
    }
    if (outerSize(this).height() < NormalHeight)
        return;
    if (outerSize(this).width() < NormalWidth) {
        if (!stepSize(std::min(Step, NormalWidth - outerSize(this).width()), 0)) {
            endAnimation(Timer3, true);
            return;
        }
    }
    if (outerSize(this).width() >= NormalWidth) {
        Timer3->setEnabled(false);
        ui->Label1->show();
        m_requestedClient = QSize();
    }
}

void TForm1::FormClose()
{
    if (NamesPlayer(PlayerDrive)) {
        SettingsFile playerSettings(PlayerDrive + texts::PlayerSettingsSuffix);
        playerSettings.write(texts::SectionMelodrop, texts::KeyPlaylist, m_playlistName);
        playerSettings.close();
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_syncRun) {
        // One question at a time; a second close while the first waits is
        // the same request.
        if (m_asking || m_closing) {
            event->ignore();
            return;
        }
        if (!askToCancel()) {
            event->ignore();
            askDeferred();
            return;
        }
        endSyncForClose();
    }
    guarded(this, [this] { FormClose(); });
    // Closes also after a refused write (shown by the guard): a player that
    // was removed or write-protected must never keep the program from ending.
    event->accept();
}

bool TForm1::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (m_placement)
        m_placement->windowEvent(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        countFrameIntoNormalSize();
        break;
    default:
        break;
    }
    return handled;
}

// FormCreate runs before the window is shown, when the window system has not
// yet told the frame and title bar. Their size is added to NormalHeight and
// NormalWidth once the shown window has them; the outer sizes that the
// animation measures grow by the same amount, so the steps stay aligned.
void TForm1::countFrameIntoNormalSize()
{
    if (m_frameCounted || !isVisible())
        return;
    const QSize frame = outerSize(this) - size();
    if (frame.width() == 0 && frame.height() == 0)
        return;
    NormalHeight += frame.height();
    NormalWidth += frame.width();
    m_frameCounted = true;
}

// True when the window has the size the last animation step asked for (or no
// step is pending). A window manager answers a resize some time later, and a
// size it reports in between may be older than the step: the first report
// of a window just shown, which a start in compact mode receives after its
// first steps. So another size is asked for again and waited for; only when
// the window system keeps it from the size for FollowTicks ticks (a window
// manager holding windows with a title bar at a minimum size) does the
// animation end there.
bool TForm1::lastStepFollowed()
{
    if (!m_requestedClient.isValid() || size() == m_requestedClient) {
        m_unfollowedTicks = 0;
        return true;
    }
    ++m_unfollowedTicks;
    // The fixed size is still the one asked for; only the window is asked again.
    if (m_unfollowedTicks <= FollowTicks)
        resize(m_requestedClient);
    return false;
}

// Ends an animation that the window system will not follow: the timer stops
// as at a normal end, and the two moving controls are put where the window's
// actual size has them, at the same distance from its bottom right corner.
void TForm1::endAnimation(VclTimer *timer, bool showLabel1)
{
    timer->setEnabled(false);
    ui->Label1->setVisible(showLabel1);
    if (timer == Timer2)
        setFullLayoutVisible(false);
    m_requestedClient = QSize();
    m_unfollowedTicks = 0;
    // The window keeps the size the window system gave it.
    setFixedSize(size());
    const QSize outer = outerSize(this);
    const QPoint offset(outer.width() - NormalWidth, outer.height() - NormalHeight);
    ui->Button1->move(m_button1Home + offset);
    ui->UpDown1->move(m_upDown1Home + offset);
}

// One animation step: UpDown1, then Button1, then the window, each by (dx, dy).
bool TForm1::stepSize(int dx, int dy)
{
    const QPoint delta(dx, dy);
    ui->UpDown1->move(ui->UpDown1->pos() + delta);
    ui->Button1->move(ui->Button1->pos() + delta);
    const bool followed = setOuterSize(this, outerSize(this) + QSize(dx, dy));
    m_requestedClient = size();
    return followed;
}

// The commands that change what a run works on: drive, library file,
// sub-directory, playlist, and the chooser's "Auswählen".
void TForm1::setRunInputsEnabled(bool enabled)
{
    for (QPushButton *button : {ui->Button2, ui->Button3, ui->Button5, ui->Button4})
        button->setEnabled(enabled);
    if (Form2)
        Form2->setChoiceEnabled(enabled);
}

void TForm1::showSyncCaption()
{
    ui->Button1->clearProgress();
    ui->Button1->setFont(m_syncFont);
    ui->Button1->setText(fromAnsi(texts::SyncCaption));
}

// "Sync abbrechen?"; the answer alone, the caller acts on it.
bool TForm1::askToCancel()
{
    m_asking = true;
    const bool yes = Prompts::question(this, fromAnsi(texts::CancelQuestion), true);
    m_asking = false;
    return yes;
}

void TForm1::syncReadingLibrary()
{
    // The progress in the form's own font: "1999 / 2000" in the caption's
    // large bold italic would not fit the button.
    ui->Button1->setFont(font());
    ui->Button1->clearProgress();
    ui->Button1->setText(fromAnsi(texts::ReadingLibrary));
}

void TForm1::syncCopying(int done, int total)
{
    if (!m_syncRun)
        return;
    ui->Button1->setFont(font());
    ui->Button1->setProgress(done, total);
    ui->Button1->setText(QStringLiteral("%1 / %2").arg(done).arg(total));
}

void TForm1::syncRoomQuestion(int question, quint64 bytesNeeded, quint64 bytesFree)
{
    askRunQuestion(question, texts::format(texts::NoRoomQuestion, megabytes(bytesNeeded, true),
                                           megabytes(bytesFree, false)));
}

void TForm1::syncDeleteQuestion(int question, int deletes, int copies)
{
    askRunQuestion(question, texts::format(texts::DeleteQuestion, deletes, copies));
}

// A question of the run's, answered "Nein" unasked while the window closes,
// kept for later while another question is open.
void TForm1::askRunQuestion(int question, const std::string &text)
{
    if (!m_syncRun || !m_syncRun->questionWaiting(question))
        return;
    if (m_closing) {
        m_syncRun->answerQuestion(question, false);
        return;
    }
    if (m_asking) {
        m_questionDeferred = RunQuestion{question, text};
        return;
    }
    m_asking = true;
    const bool yes = Prompts::question(this, fromAnsi(text), false);
    m_asking = false;
    if (m_syncRun)
        m_syncRun->answerQuestion(question, yes);
    askDeferred();
}

// What arrived while a question was open, now that it is answered.
void TForm1::askDeferred()
{
    if (m_asking)
        return;
    if (m_finishDeferred) {
        m_finishDeferred = false;
        m_questionDeferred.reset();
        syncFinished();
        return;
    }
    if (m_questionDeferred) {
        const RunQuestion deferred = *m_questionDeferred;
        m_questionDeferred.reset();
        askRunQuestion(deferred.question, deferred.text);
    }
}

void TForm1::syncFinished()
{
    if (!m_syncRun || m_closing)
        return;
    if (m_asking) {
        m_finishDeferred = true;
        return;
    }
    const std::unique_ptr<SyncRun> run = std::move(m_syncRun);
    ++m_syncRunNumber;
    m_questionDeferred.reset();
    showSyncCaption();
    setRunInputsEnabled(true);
    // An error of the run is raised again here, so the guard shows it on the
    // window thread as for any handler.
    guarded(this, [this, &run] { showSyncReport(run->takeReport()); });
}

void TForm1::showSyncReport(const SyncReport &report)
{
    const QString text = fromAnsi(syncReportText(report));
    if (report.cancelled || syncSucceeded(report))
        Prompts::message(this, text);
    else if (report.allNotCopied.size() > report.notCopied.size())
        Prompts::warning(this, text, fromAnsi(syncReportDetails(report)));
    else
        Prompts::warning(this, text);
}

// The window closes while a run goes and the user chose to end it: the run
// is cancelled and the window waits for its end, still repainting and
// animating its title, but taking no input. Its result is not shown; the
// window is going away.
void TForm1::endSyncForClose()
{
    m_closing = true;
    m_syncRun->cancel();
    QEventLoop loop;
    connect(m_syncRun.get(), &SyncRun::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!m_syncRun->hasEnded())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_syncRun.reset();
    ++m_syncRunNumber;
    m_finishDeferred = false;
    m_questionDeferred.reset();
    showSyncCaption();
    setRunInputsEnabled(true);
    m_closing = false;
}
