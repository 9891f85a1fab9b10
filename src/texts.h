#pragma once
// Every German text of the tool, byte-exact in Windows-1252.
// "\xE4" ä, "\xF6" ö, "\xFC" ü, "\xDF" ß, "\x84" „, "\x93" “, "\x85" …
#include <string>

namespace texts {

inline constexpr char ApplicationTitle[] = "MelodropPC";
inline constexpr char Completed[] = "Abgeschlossen!";

// Runtime messages, %s / %d as in printf.
inline constexpr char ConvertError[] = "'%s' ist kein g\xFCltiger Integerwert";
inline constexpr char SettingsWriteError[] = "In %s kann nicht geschrieben werden";
inline constexpr char IoFileNotFound[] = "Datei nicht gefunden";       // 2
inline constexpr char IoInvalidFileName[] = "Ung\xFCltiger Dateiname"; // 3
inline constexpr char IoTooManyOpenFiles[] = "Zu viele ge\xF6"
                                             "ffnete Dateien";                     // 4
inline constexpr char IoAccessDenied[] = "Dateizugriff verweigert";                // 5
inline constexpr char IoReadBeyondEnd[] = "Versuch hinter dem Dateiende zu lesen"; // 100
inline constexpr char IoDiskFull[] = "Zu wenig Speicherplatz";                     // 101
inline constexpr char IoInvalidNumericInput[] = "Ung\xFCltige numerische Eingabe"; // 106
inline constexpr char IoOther[] = "E/A-Fehler %d";

// Sync run and playlist listing.
inline constexpr char NotALibrary[] = "%s ist keine iTunes-Mediathek";
inline constexpr char PlaylistNotFound[] = "Playliste \x84%s\x93 nicht gefunden";
// Another run holds the player's index.
inline constexpr char PlayerBusy[] = "Der Player wird gerade von einem anderen Sync benutzt.";
inline constexpr char NoPlaylists[] = "%s enth\xE4lt keine Playlisten";
inline constexpr char CompletedWithFailures[] = "Abgeschlossen, aber %d von %d Titeln wurden nicht kopiert:";
inline constexpr char CompletedWithFailure[] = "Abgeschlossen, aber %d von %d Titeln wurde nicht kopiert:";
inline constexpr char NoTitleCopied[] = "Keiner der %d Titel wurde kopiert:";
inline constexpr char NoTitleCopiedOne[] = "Der Titel wurde nicht kopiert:";
// One reason with the number of titles it kept off the player: "184 \xD7 kein Platz auf dem Player".
inline constexpr char ReasonCount[] = "%d \xD7 %s";
// A title in the warning: its name and its reason.
inline constexpr char TitleWithReason[] = "%s (%s)";
inline constexpr char TitleOfTrackId[] = "Titel-ID %d";
inline constexpr char MoreFailures[] = "\x85";
inline constexpr char CompletedCounts[] = "%d kopiert, %d gel\xF6scht, %d schon vorhanden.";
inline constexpr char Cancelled[] = "Abgebrochen: %d von %d Titeln kopiert.";
// The reasons a title is not on the player.
inline constexpr char ReasonNoRoom[] = "kein Platz auf dem Player";
inline constexpr char ReasonSourceMissing[] = "Quelle fehlt";
inline constexpr char ReasonAccessDenied[] = "Zugriff verweigert";
inline constexpr char ReasonCopyFailed[] = "Kopieren fehlgeschlagen";
inline constexpr char ReasonNoLocation[] = "kein Speicherort in der Mediathek";
inline constexpr char ReasonNotAFileName[] = "kein Dateiname";
inline constexpr char ReasonPlayerGone[] = "Player nicht erreichbar";
inline constexpr char ReasonPlayerRefused[] = "vom Player abgelehnt";
// A player that failed during a run, named first in the result box: its drive
// ("E:"), and for a refusal the system's message ("Dateizugriff verweigert").
inline constexpr char PlayerGone[] = "Der Player %s ist nicht mehr erreichbar.";
inline constexpr char PlayerRefuses[] = "Auf dem Player %s kann nicht geschrieben werden: %s.";
// In the details: a reason with what it names ("Quelle fehlt: /home/anna/Musik/a.mp3").
inline constexpr char ReasonWithDetail[] = "%s: %s";
// Questions while a run goes.
inline constexpr char CancelQuestion[] = "Sync abbrechen?";
inline constexpr char DeleteQuestion[] = "%d Titel werden vom Player gel\xF6scht und %d kopiert. Fortfahren?";
inline constexpr char NoRoomQuestion[]
    = "Auf dem Player ist nicht genug Platz: %s MB n\xF6tig, %s MB frei. Trotzdem synchronisieren?";
// Before a run that would delete many titles.
// The playlist file written beside the titles, and the PC setting that turns it off.
inline constexpr char PlaylistFileSuffix[] = ".m3u";
inline constexpr char PlaylistFileHeader[] = "#EXTM3U";
inline constexpr char KeyPlaylistFile[] = "M3U";
// The one value of KeyPlaylistFile that turns the playlist file off; any
// other, or none, leaves it on.
inline constexpr char PlaylistFileOff[] = "0";

// Settings files.
inline constexpr char PcSettingsFile[] = "melodrop.ini";
// The player's own files in its root, beside the titles when no folder is set.
inline constexpr char PlayerSettingsName[] = "melodrop.ini";
inline constexpr char PlayerSettingsSuffix[] = "\\melodrop.ini";
inline constexpr char SectionITunes[] = "iTunes";
inline constexpr char SectionMelodrop[] = "Melodrop";
inline constexpr char KeyPath[] = "Path";
inline constexpr char KeyWindowMode[] = "FensterModus";
inline constexpr char KeyPlaylist[] = "Playliste";
inline constexpr char KeySubDirectory[] = "PATHTO";
inline constexpr char WindowModeMini[] = "mini";
inline constexpr char WindowModeNormal[] = "norma";
inline constexpr char DefaultPlaylist[] = "mp3player";
inline constexpr char NotFound[] = "NOTFOUND";
inline constexpr char PlayerIndexName[] = ".index.dat";
inline constexpr char NewPlayerIndexName[] = ".index.tmp";
// In the Windows directory while the program runs.
inline constexpr char InstanceLockFile[] = "melodrop.lock";

// Main window.
inline constexpr char PlayerAtPrefix[] = "MP3Player an ";
inline constexpr char SyncCaption[] = "Sync";
// The Sync button while the library file is read.
inline constexpr char ReadingLibrary[] = "\x85";
inline constexpr char DrivePromptCaption[] = "Melodrop";
inline constexpr char DrivePrompt[] = "Wie ist der Laufwerksbuchstabe vom Player (A-Z)";
inline constexpr char SubDirPromptCaption[] = "MelodropPC";
inline constexpr char SubDirPrompt[] = "Bitte Unterverzeichnis angeben. (Nichts f\xFCr gar nichts)";
inline constexpr char UnknownError[] = "Unbekannter Fehler";
inline constexpr char NoPlayerLabel[] = "Kein MP3-Player gefunden";
inline constexpr char NoPlayer[] = "Kein MP3-Player gefunden. Bitte den Player anschlie\xDF"
                                   "en oder mit \x84MP3Player setzen\x93 w\xE4hlen.";
inline constexpr char NoLibrary[]
    = "Die iTunes-Mediathek \x84%s\x93 gibt es nicht. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen.";
inline constexpr char NoLibraryChosen[] = "Keine iTunes-Mediathek gew\xE4hlt. Bitte mit \x84iTunes-Pfad\x93 w\xE4hlen.";
inline constexpr char NoSuchDrive[] = "Das Laufwerk %s gibt es nicht.";
// Tooltips of UpDown1's arrows.
inline constexpr char ShrinkTip[] = "Verkleinern";
inline constexpr char GrowTip[] = "Vergr\xF6\xDF"
                                  "ern";
inline constexpr char NoPlaylistChosen[] = "Keine Playliste gew\xE4hlt.";
inline constexpr char NotADriveLetter[] = "\x84%s\x93 ist kein Laufwerksbuchstabe.";

// Prompts and dialogs.
inline constexpr char OkButton[] = "OK";
inline constexpr char CancelButton[] = "Abbrechen";
inline constexpr char YesButton[] = "Ja";
inline constexpr char NoButton[] = "Nein";
inline constexpr char ShowDetails[] = "Details einblenden...";
inline constexpr char HideDetails[] = "Details ausblenden...";
inline constexpr char OpenDialogTitle[] = "\xD6"
                                          "ffnen";
inline constexpr char OpenDialogLookIn[] = "Suchen in:";
inline constexpr char OpenDialogFileName[] = "Dateiname:";
inline constexpr char OpenDialogFileType[] = "Dateityp:";
inline constexpr char LibraryFileName[] = "iTunes Music Library.xml";
inline constexpr char LibraryFilter[] = "iTunes Music Library.xml";

// printf-style formatting of one of the texts above.
std::string format(const char *pattern, const std::string &s);
std::string format(const char *pattern, int d);
std::string format(const char *pattern, int d1, int d2);
std::string format(const char *pattern, int d1, int d2, int d3);
std::string format(const char *pattern, const std::string &s1, const std::string &s2);
std::string format(const char *pattern, int d, const std::string &s);

} // namespace texts
