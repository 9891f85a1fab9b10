#pragma once
// What the window logic needs of a main window: each front-end (the Qt window
// on Linux, the Win32 window on Windows) implements it and only shows and
// asks; what is shown and asked when is decided by MainLogic.
//
// Every text that crosses this interface is UTF-8, both ways; paths are
// Windows paths ("E:\Musik\") spelt in UTF-8.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The labels that hold the working state, by the names of the main window.
enum class MainLabel {
    Player,       // Label2: "MP3Player an E:" or "Kein MP3-Player gefunden"
    Library,      // Label3: the library file's path
    Playlist,     // Label4: the playlist's name as a person reads it
    SubDirectory, // Label5: the sub-directory on the player, empty or ending with '\'
};

enum class MainTimer {
    Title,   // Timer1, 200 ms, on from the start: the caption's arrows
    Shrink,  // Timer2, 20 ms: compact mode's shrink
    Restore, // Timer3, 20 ms: compact mode's restore
};

enum class BoxIcon {
    None,    // a plain message ("Abgeschlossen!")
    Warning, // a report with titles that did not arrive
    Error,   // the standard error box
};

// What the Sync button shows.
struct SyncButtonState
{
    enum class Kind {
        Idle,    // "Sync" in its own bold italic font
        Reading, // "…" while the library is read, no bar
        Copying, // "done / total" with a bar
    };
    Kind kind = Kind::Idle;
    int done = 0;
    int total = 0;
};

// One playlist in the chooser: its raw name (the library's bytes, what is
// stored and looked for) and the name as a person reads it.
struct PlaylistChoice
{
    std::string rawName;
    std::string shownName;
};

class MainView
{
public:
    virtual ~MainView() = default;

    // A label's text and its tooltip (empty: none).
    virtual void showLabel(MainLabel label, const std::string &text, const std::string &toolTip) = 0;

    // The input box (caption, prompt, OK, Abbrechen) starting with `current`;
    // nothing when it was cancelled (Abbrechen, Escape, closed).
    virtual std::optional<std::string>
    askText(const std::string &caption, const std::string &prompt, const std::string &current) = 0;
    // The open-file dialog with the filter `filter`, opened in the folder of
    // `initialPath` where that folder is there; the chosen file's Windows
    // path, or nothing when it was cancelled.
    virtual std::optional<std::string> askFile(const std::string &filter, const std::string &initialPath) = 0;
    // A question with "Ja" and "Nein", caption "MelodropPC"; true for "Ja".
    // Escape and closing the box answer "Nein". defaultYes: Enter says "Ja".
    virtual bool askYesNo(const std::string &text, bool defaultYes) = 0;
    // A box with caption "MelodropPC" and one OK button; `details` (empty:
    // none) behind a details button.
    virtual void showBox(BoxIcon icon, const std::string &text, const std::string &details) = 0;

    // The chooser window, listing `choices` with row `selected` selected (-1:
    // none), shown and brought to the front.
    virtual void showChooser(const std::vector<PlaylistChoice> &choices, int selected) = 0;
    // Empties the chooser's list, shown or not: a listing that failed leaves
    // no names of a library read before.
    virtual void clearChooser() = 0;

    virtual void showSyncButton(const SyncButtonState &state) = 0;
    // The commands that change what a run works on: "MP3Player setzen",
    // "iTunes-Pfad", "Pfad im Player wählen", "Playliste", and the chooser's
    // "Auswählen".
    virtual void setRunInputsEnabled(bool enabled) = 0;

    virtual void setTimer(MainTimer timer, bool on) = 0;

    // Runs `call` on the window's thread, later, in the order posted; callable
    // from any thread. A call posted to a window that is gone is dropped.
    virtual void post(std::function<void()> call) = 0;
};
