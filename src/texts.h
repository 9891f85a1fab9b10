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
inline constexpr char IoFileNotFound[] = "Datei nicht gefunden";                 // 2
inline constexpr char IoInvalidFileName[] = "Ung\xFCltiger Dateiname";           // 3
inline constexpr char IoTooManyOpenFiles[] = "Zu viele ge\xF6""ffnete Dateien";  // 4
inline constexpr char IoAccessDenied[] = "Dateizugriff verweigert";              // 5
inline constexpr char IoReadBeyondEnd[] = "Versuch hinter dem Dateiende zu lesen"; // 100
inline constexpr char IoDiskFull[] = "Zu wenig Speicherplatz";                   // 101
inline constexpr char IoInvalidNumericInput[] = "Ung\xFCltige numerische Eingabe"; // 106
inline constexpr char IoOther[] = "E/A-Fehler %d";

// Sync run and playlist listing.
inline constexpr char NotALibrary[] = "%s ist keine iTunes-Mediathek";
inline constexpr char PlaylistNotFound[] = "Playliste \x84%s\x93 nicht gefunden";
inline constexpr char NoPlaylists[] = "%s enth\xE4lt keine Playlisten";
inline constexpr char CompletedWithFailures[] = "Abgeschlossen, aber %d von %d Titeln wurden nicht kopiert:";
inline constexpr char EntryWithoutLocation[] = "Titel-ID %d ohne Speicherort";
inline constexpr char SameFileNameAsOther[] = "%s (gleicher Dateiname wie ein anderer Titel)";
// The reason given to a title whose location holds a character outside the code page.
inline constexpr char OutsideCp1252[] = "(Zeichen au\xDF""erhalb von Windows-1252)";
inline constexpr char MoreFailures[] = "\x85";

// Settings files.
inline constexpr char PcSettingsFile[] = "melodrop.ini";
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

// Main window.
inline constexpr char PlayerAtPrefix[] = "MP3Player an ";
inline constexpr char DrivePromptCaption[] = "Melodrop";
inline constexpr char DrivePrompt[] = "Wie ist der Laufwerksbuchstabe vom Player (A-Z)";
inline constexpr char SubDirPromptCaption[] = "MelodropPC";
inline constexpr char SubDirPrompt[] = "Bitte Unterverzeichnis angeben. (Nichts f\xFCr gar nichts)";
inline constexpr char UnknownError[] = "Unbekannter Fehler";

// Prompts and dialogs.
inline constexpr char OkButton[] = "OK";
inline constexpr char CancelButton[] = "Abbrechen";
inline constexpr char OpenDialogTitle[] = "\xD6""ffnen";
inline constexpr char OpenDialogLookIn[] = "Suchen in:";
inline constexpr char OpenDialogFileName[] = "Dateiname:";
inline constexpr char OpenDialogFileType[] = "Dateityp:";
inline constexpr char LibraryFileName[] = "iTunes Music Library.xml";
inline constexpr char LibraryFilter[] = "iTunes Music Library.xml";

// printf-style formatting of one of the texts above.
std::string format(const char *pattern, const std::string &s);
std::string format(const char *pattern, int d);
std::string format(const char *pattern, int d1, int d2);

} // namespace texts
