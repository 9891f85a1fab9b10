#include "logic/mainlogic.h"

#include "common/cp1252.h"
#include "common/xmltext.h"
#include "logic/player.h"
#include "logic/settings.h"
#include "logic/syncsession.h"
#include "texts.h"
#include "winapi/errors.h"

#include <array>
#include <utility>

std::string PlayerDrive;
std::string LibraryPath;
std::int32_t NormalHeight = 0;
std::int32_t NormalWidth = 0;

namespace {

std::string utf8(const std::string &cp1252)
{
    return cp1252ToUtf8(cp1252);
}

// A name from the library file as a person reads it: UTF-8 with its
// character references resolved; a name that is no UTF-8 byte for byte.
std::string shownLibraryText(const std::string &raw)
{
    if (std::optional<std::string> decoded = decodeXmlText(raw))
        return std::move(*decoded);
    return utf8(raw);
}

std::size_t index(MainLabel label)
{
    return static_cast<std::size_t>(label);
}

// The playlists of a library, for the chooser.
class PlaylistChoices : public PlaylistList
{
public:
    void clear() override { choices.clear(); }
    void add(const std::string &name) override { choices.push_back({name, shownLibraryText(name)}); }
    std::vector<PlaylistChoice> choices;
};

} // namespace

// The sync dialogue's window: the view, with the run's words.
class MainLogic::Session : public SyncFront
{
public:
    explicit Session(MainLogic &logic) : m_logic(logic), m_session(*this) { }
    SyncSession &session() { return m_session; }

private:
    MainView &view() { return m_logic.m_view; }
    void showReadingLibrary() override { view().showSyncButton({SyncButtonState::Kind::Reading, 0, 0}); }
    void showCopying(int done, int total) override
    {
        view().showSyncButton({SyncButtonState::Kind::Copying, done, total});
    }
    void showIdle() override { view().showSyncButton({}); }
    void setRunInputsEnabled(bool enabled) override { view().setRunInputsEnabled(enabled); }
    bool ask(const std::string &text, bool defaultYes) override { return view().askYesNo(utf8(text), defaultYes); }
    void showReport(const SyncReport &report) override
    {
        // The report speaks UTF-8: titles may hold any character their files' names hold.
        if (report.cancelled || syncSucceeded(report))
            view().showBox(BoxIcon::None, syncReportText(report), {});
        else
            view().showBox(BoxIcon::Warning, syncReportText(report), syncReportDetails(report));
    }
    // A player pulled during the run is shown as gone (or another one found).
    void runEnded() override { m_logic.DrivesChanged(); }
    void runGuarded(const std::function<void()> &call) override { m_logic.guarded(call); }
    void post(std::function<void()> call) override { view().post(std::move(call)); }

    MainLogic &m_logic;
    SyncSession m_session;
};

MainLogic::MainLogic(MainView &view, Desktop &desktop)
    : m_view(view), m_desktop(desktop), m_session(std::make_unique<Session>(*this))
{
    m_desktop.watchDrives([this] { guarded([this] { DrivesChanged(); }); });
}

MainLogic::~MainLogic()
{
    m_desktop.watchDrives({});
    // A run that still goes is cancelled and ended first.
    m_session.reset();
}

void MainLogic::guarded(const std::function<void()> &handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (...) {
        message = currentErrorMessage();
    }
    // The box is shown outside the handler: a window's own message loop must
    // not run while an exception is in flight.
    m_view.showBox(BoxIcon::Error, utf8(errorBoxText(message)), {});
}

const std::string &MainLogic::labelText(MainLabel label) const
{
    return m_labels[index(label)];
}

bool MainLogic::syncRunning() const
{
    return m_session->session().running();
}

void MainLogic::countFrame(int frameWidth, int frameHeight)
{
    NormalWidth += frameWidth;
    NormalHeight += frameHeight;
}

// The whole of a Windows path and where it lies on this computer, for a
// label that may cut it off; empty for no path.
std::string MainLogic::toolTip(const std::string &windowsPath) const
{
    if (windowsPath.empty())
        return {};
    std::string tip = utf8(windowsPath);
    if (const std::optional<std::string> native = m_desktop.nativeLocation(windowsPath))
        tip += "\n" + *native;
    return tip;
}

void MainLogic::setLabel(MainLabel label, const std::string &text)
{
    m_labels[index(label)] = text;
    m_labelSet[index(label)] = true;
    showLabels();
}

// The path labels set so far, with their tooltips, which depend on each
// other: the sub-directory's lies on the player. A label not set yet keeps
// what the window shows.
void MainLogic::showLabels()
{
    const bool player = NamesPlayer(PlayerDrive);
    const std::string &subDirectory = labelText(MainLabel::SubDirectory);
    const std::string &library = labelText(MainLabel::Library);
    if (m_labelSet[index(MainLabel::Player)])
        m_view.showLabel(MainLabel::Player, utf8(labelText(MainLabel::Player)),
                         player ? toolTip(PlayerDrive + "\\") : std::string());
    if (m_labelSet[index(MainLabel::Library)])
        m_view.showLabel(MainLabel::Library, utf8(library), toolTip(library));
    if (m_labelSet[index(MainLabel::SubDirectory)])
        m_view.showLabel(MainLabel::SubDirectory, utf8(subDirectory),
                         player && !subDirectory.empty() ? toolTip(PlayerDrive + "\\" + subDirectory) : std::string());
}

void MainLogic::setPlaylistName(const std::string &rawName)
{
    m_playlistName = rawName;
    m_labels[index(MainLabel::Playlist)] = rawName;
    m_view.showLabel(MainLabel::Playlist, shownLibraryText(rawName), {});
}

// The commands stop with a message that says what to do before they touch
// anything, when what they need is not there.
void MainLogic::requirePlayer() const
{
    if (!PlayerIsThere(PlayerDrive))
        throw ECommandRefused(texts::NoPlayer);
}

void MainLogic::requireLibrary() const
{
    if (LibraryPath.empty())
        throw ECommandRefused(texts::NoLibraryChosen);
    if (!FileIsThere(LibraryPath))
        throw ECommandRefused(texts::format(texts::NoLibrary, LibraryPath));
}

void MainLogic::FormCreate(int outerWidth, int outerHeight)
{
    NormalHeight = outerHeight;
    NormalWidth = outerWidth;

    PcSettings pcSettings;
    std::string library = pcSettings.libraryPath();
    // A first start proposes the library a copied iTunes folder brings
    // along; it is written only when chosen.
    if (library.empty())
        library = m_desktop.proposedLibraryPath();
    setLabel(MainLabel::Library, library);
    if (pcSettings.startsCompact())
        m_view.setTimer(MainTimer::Shrink, true);
    pcSettings.close();

    PlayerDrive = FindPlayer();
    readPlayerSettings();

    setLabel(MainLabel::Player, PlayerLabelText(PlayerDrive));
    LibraryPath = labelText(MainLabel::Library);
}

void MainLogic::readPlayerSettings()
{
    if (!NamesPlayer(PlayerDrive))
        return;
    PlayerSettings playerSettings(PlayerDrive);
    setPlaylistName(playerSettings.playlist());
    setLabel(MainLabel::SubDirectory, playerSettings.subDirectory());
    if (m_playlistName.empty())
        playerSettings.setPlaylist(texts::DefaultPlaylist);
    setPlaylistName(playerSettings.playlist());
    playerSettings.close();
}

// The playlist name goes to the player at once, so that a replug, a crash or
// a second start shows the one chosen last. Without a player there is nothing
// to write to, and nothing to say.
void MainLogic::storePlaylistOnPlayer()
{
    if (!PlayerIsThere(PlayerDrive))
        return;
    PlayerSettings playerSettings(PlayerDrive);
    playerSettings.storePlaylist(m_playlistName);
    playerSettings.close();
}

void MainLogic::DrivesChanged()
{
    if (NamesPlayer(PlayerDrive) && DriveIsThere(PlayerDrive))
        return;
    lookForPlayerAgain();
}

// The scan, and the player's settings as at start-up; a player that is gone
// and not found again shows as "NOTFOUND".
void MainLogic::lookForPlayerAgain()
{
    PlayerDrive = FindPlayer();
    setLabel(MainLabel::Player, PlayerLabelText(PlayerDrive));
    adoptPlayerSettings();
}

// A player the window takes up while it runs brings its own playlist and
// folder when its settings file names them, so that its titles stay in the folder
// an earlier sync (on any PC) put them in. One without keeps what the window
// shows, which its next Sync writes there; with nothing to show it gets the
// default playlist, as at start-up.
void MainLogic::adoptPlayerSettings()
{
    if (!NamesPlayer(PlayerDrive))
        return;
    if (PlayerSettings(PlayerDrive).holdsSettings() || m_playlistName.empty())
        readPlayerSettings();
}

void MainLogic::Button1Click()
{
    SyncSession &session = m_session->session();
    if (session.running()) {
        session.askToCancel();
        return;
    }
    LibraryPath = labelText(MainLabel::Library);
    if (!NamesPlayer(PlayerDrive) || !DriveIsThere(PlayerDrive))
        lookForPlayerAgain();
    requirePlayer();
    requireLibrary();
    if (m_playlistName.empty())
        throw ECommandRefused(texts::NoPlaylistChosen);
    // The playlist and the folder of this run go to the player first: the
    // next start, on any PC, syncs into the same folder.
    PlayerSettings playerSettings(PlayerDrive);
    playerSettings.storePlaylist(m_playlistName);
    playerSettings.storeSubDirectory(labelText(MainLabel::SubDirectory));
    playerSettings.close();
    SyncRequest request{LibraryPath, PlayerDrive, m_playlistName, labelText(MainLabel::SubDirectory)};
    PcSettings pcSettings;
    request.playlistFile = pcSettings.writesPlaylistFile();
    pcSettings.close();
    session.start(std::move(request));
}

// The question of "MP3Player setzen", followed by the drives there are to
// choose from, one a line: "E: PLAYER (/media/anna/PLAYER)".
std::string MainLogic::drivePromptText() const
{
    std::string list;
    for (const DriveChoice &drive : m_desktop.playerDriveChoices()) {
        list += "\n" + std::string{drive.letter, ':'};
        if (!drive.label.empty())
            list += " " + drive.label;
        if (!drive.root.empty())
            list += " (" + drive.root + ")";
    }
    std::string text = utf8(texts::DrivePrompt);
    if (!list.empty())
        text += "\n" + list;
    return text;
}

void MainLogic::Button2Click()
{
    // The box shows the current letter: OK without typing, like a cancel, changes nothing.
    const std::string current = NamesPlayer(PlayerDrive) ? PlayerDrive.substr(0, 1) : std::string();
    const std::optional<std::string> answer = m_view.askText(utf8(texts::DrivePromptCaption), drivePromptText(),
                                                             utf8(current));
    if (!answer || *answer == utf8(current))
        return;
    const std::string typed = utf8ToCp1252(*answer);
    const std::optional<std::string> drive = DriveFromAnswer(typed);
    if (!drive)
        throw ECommandRefused(texts::format(texts::NotADriveLetter, trimmedBlanks(typed)));
    if (*drive == PlayerDrive)
        return;
    // A letter without a drive behind it would only end in a refused write.
    if (!DriveIsThere(*drive))
        throw ECommandRefused(texts::format(texts::NoSuchDrive, *drive));
    PlayerDrive = *drive;
    setLabel(MainLabel::Player, PlayerLabelText(PlayerDrive));
    // A player used before shows its own settings.
    if (PlayerSettings(PlayerDrive).holdsSettings()) {
        readPlayerSettings();
        return;
    }

    // Both keys, so that the next start finds the same playlist and sub-directory.
    PlayerSettings playerSettings(PlayerDrive);
    playerSettings.setPlaylist(m_playlistName);
    playerSettings.setSubDirectory(labelText(MainLabel::SubDirectory));
    playerSettings.close();
}

void MainLogic::Button3Click()
{
    const std::optional<std::string> chosen = m_view.askFile(utf8(texts::LibraryFilter),
                                                             utf8(labelText(MainLabel::Library)));
    // A cancelled dialog changes nothing.
    if (!chosen)
        return;
    setLabel(MainLabel::Library, utf8ToCp1252(*chosen));
    // "Playliste" reads the chosen library at once, not only after the next Sync.
    LibraryPath = labelText(MainLabel::Library);

    PcSettings pcSettings;
    pcSettings.setLibraryPath(LibraryPath);
    pcSettings.close();
}

void MainLogic::Button4Click()
{
    requireLibrary();
    PlaylistChoices playlists;
    try {
        ListPlaylists(LibraryPath, playlists);
    } catch (...) {
        m_view.clearChooser();
        throw;
    }
    int selected = -1;
    // No playlist chosen is no name to look for, also where the library
    // lists an empty one.
    for (std::size_t row = 0; !m_playlistName.empty() && row < playlists.choices.size(); ++row) {
        if (playlists.choices[row].rawName == m_playlistName) {
            selected = static_cast<int>(row);
            break;
        }
    }
    m_view.showChooser(playlists.choices, selected);
}

void MainLogic::PlaylistChosen(const std::string &rawName)
{
    setPlaylistName(rawName);
    storePlaylistOnPlayer();
}

void MainLogic::Button5Click()
{
    requirePlayer();
    PlayerSettings playerSettings(PlayerDrive);

    // The box shows the current sub-directory: OK without typing, like a cancel, changes nothing.
    const std::string current = utf8(labelText(MainLabel::SubDirectory));
    const std::optional<std::string> answer = m_view.askText(utf8(texts::SubDirPromptCaption),
                                                             utf8(texts::SubDirPrompt), current);
    if (!answer || *answer == current)
        return;
    const std::string subDirectory = SubDirectoryFromAnswer(utf8ToCp1252(*answer));
    if (subDirectory == labelText(MainLabel::SubDirectory))
        return;
    setLabel(MainLabel::SubDirectory, subDirectory);

    playerSettings.setSubDirectory(subDirectory);
    playerSettings.close();
}

void MainLogic::UpDown1Click(bool upperArrow)
{
    PcSettings pcSettings;
    pcSettings.setCompact(upperArrow);
    pcSettings.close();

    if (upperArrow) {
        m_view.setTimer(MainTimer::Shrink, true);
        m_view.setTimer(MainTimer::Restore, false);
    } else {
        m_view.setTimer(MainTimer::Shrink, false);
        m_view.setTimer(MainTimer::Restore, true);
    }
}

bool MainLogic::FormCloseQuery()
{
    return m_session->session().allowClose();
}

void MainLogic::FormClose()
{
    if (NamesPlayer(PlayerDrive)) {
        PlayerSettings playerSettings(PlayerDrive);
        playerSettings.setPlaylist(m_playlistName);
        playerSettings.close();
    }
}

std::string TitleAfterTick(const std::string &caption)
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
    std::string title = caption;
    for (const auto &[from, to] : rules) {
        if (title == from)
            title = to;
    }
    return title;
}
