#pragma once
// Texts of the settings program's main window and its questions, in Windows-1252 (see
// common/Texts.h).
#include "common/Version.h"

namespace vistrel::texts {

inline constexpr char kMainWindowTitle[] = "Vistrel v" VISTREL_VERSION_TEXT;

inline constexpr char kAddButton[] = "Hinzuf\xFCgen";
inline constexpr char kRemoveButton[] = "Entfernen";
inline constexpr char kLogonSoundCheckBox[] = "Anmeldesound unter Windows 8 wiedergeben";
inline constexpr char kIntervalLabel[] = "Wechsel der Themes";
inline constexpr char kIntervalEndLabel[] = "durchf\xFChren";
inline constexpr char kApplyButton[] = "\xDC" "bernehmen";
inline constexpr char kDeactivateButton[] = "Deaktivieren";
inline constexpr char kThemeListColumn[] = "Verf\xFCgbare Windows-Themes";
inline constexpr char kStatusStyle[] = "Style";

inline constexpr char kApplyTooltip[] = "\xDC" "bernimmt das ausgew\xE4hlte Theme und startet die Rotation";
inline constexpr char kDeactivateTooltip[] =
    "Stoppt die Rotation und entfernt die Verkn\xFCpfung aus dem Autostart-Ordner";
inline constexpr char kPreviewTooltip[] =
    "Klicken Sie hier um weitere Wallpapers zum gew\xE4hlten Theme hinzuzuf\xFCgen";

// The same texts with their access keys ("&" before the letter), as the controls carry them.
// No two controls of one window share a letter.
inline constexpr char kAddButtonKeyed[] = "&Hinzuf\xFCgen";
inline constexpr char kRemoveButtonKeyed[] = "&Entfernen";
inline constexpr char kLogonSoundCheckBoxKeyed[] = "&Anmeldesound unter Windows 8 wiedergeben";
inline constexpr char kIntervalLabelKeyed[] = "&Wechsel der Themes";
inline constexpr char kApplyButtonKeyed[] = "&\xDC" "bernehmen";
inline constexpr char kDeactivateButtonKeyed[] = "&Deaktivieren";
// The theme list's label: not drawn (its column heading shows the text), but it gives the list
// its key.
inline constexpr char kThemeListKeyed[] = "&Verf\xFCgbare Windows-Themes";
inline constexpr char kSelectAllCheckBoxKeyed[] = "&Alle Ausw\xE4hlen/Abw\xE4hlen";
inline constexpr char kOkButtonKeyed[] = "&OK";
inline constexpr char kCancelButtonKeyed[] = "A&bbrechen";
inline constexpr char kFileListKeyed[] = "&Name";
// The wallpaper list's name for screen readers: its column headings.
inline constexpr char kFileListName[] = "Name, Typ";
inline constexpr char kFolderListKeyed[] = "&Verzeichnis";

// What a screen reader says for the preview button, which shows a picture and no text.
inline constexpr char kPreviewButtonName[] =
    "Vorschau des Themes. Klicken Sie hier um weitere Wallpapers zum gew\xE4hlten Theme hinzuzuf\xFCgen";

// The interval combo box; the index of an item is the rotation interval in days (0: every start).
inline constexpr const char* kIntervalItems[] = {
    "Nach jedem Neustart", "Jeden Tag",      "Alle zwei Tage",  "Alle drei Tage",
    "Alle vier Tage",      "Alle f\xFCnf Tage", "Alle sechs Tage", "Alle sieben Tage",
};

inline constexpr char kQuestionCaption[] = "Frage";
inline constexpr char kRemoveQuestion[] =
    "M\xF6" "chten Sie die gew\xE4hlten Themes wirklich aus der Liste entfernen ?";
inline constexpr char kDeactivateQuestion[] = "M\xF6" "chten Sie die Rotation wirklich stoppen ?";
inline constexpr char kCloseCaption[] = "Programm beenden";

// "Übernehmen" when the settings file cannot be written; the file's path and one of the reasons
// follow the text.
inline constexpr char kSaveFailedCaption[] = "Fehler";
inline constexpr char kSaveFailed[] = "Die Einstellungen konnten nicht gespeichert werden: ";
inline constexpr char kSaveFailedReadOnly[] = "Die Datei ist schreibgesch\xFCtzt.";
inline constexpr char kSaveFailedInUse[] = "Die Datei wird von einem anderen Programm verwendet.";
inline constexpr char kSaveFailedAccessDenied[] = "Der Zugriff auf die Datei oder ihren Ordner wurde verweigert.";
inline constexpr char kSaveFailedDiskFull[] = "Der Datentr\xE4ger ist voll.";
inline constexpr char kSaveFailedNotFound[] = "Der Ordner ist nicht vorhanden.";
inline constexpr char kSaveFailedOther[] = "Die Datei konnte nicht geschrieben werden.";
inline constexpr char kFileIsFolder[] = "Unter diesem Namen liegt ein Ordner, keine Datei.";
inline constexpr char kFileTooLarge[] =
    "Die Datei ist gr\xF6\xDF" "er als 256 MB. So gro\xDF wird keine Einstellungsdatei; vielleicht hat ein "
    "anderes Programm etwas an sie angeh\xE4ngt.";
inline constexpr char kFileReadError[] =
    "Die Datei konnte nicht vollst\xE4ndig gelesen werden: Der Datentr\xE4ger oder die Verbindung zu ihm "
    "meldet einen Fehler.";
inline constexpr char kFileNotRead[] = "Die Datei konnte nicht gelesen werden.";

// At start-up, when the settings file is there but cannot be read; the file's path and one of
// the reasons come between the two texts.
inline constexpr char kUnreadCaption[] = "Einstellungen";
inline constexpr char kUnreadAtStart[] = "Die gespeicherten Einstellungen konnten nicht gelesen werden: ";
inline constexpr char kUnreadChoices[] =
    "\"Wiederholen\" liest die Datei erneut, etwa nachdem Sie das andere Programm geschlossen haben.\r\n"
    "\"Weiter\" startet mit einer leeren Liste. Die gespeicherte Datei bleibt erhalten: \"\xDC" "bernehmen\" "
    "liest sie vorher noch einmal und \xFC" "berschreibt sie nicht ohne Ihre Zustimmung.\r\n"
    "\"Abbrechen\" beendet das Programm.";
// "Übernehmen" when the file still cannot be read; path and reason come between the texts.
inline constexpr char kReplaceUnread[] = "Die gespeicherten Einstellungen k\xF6nnen immer noch nicht gelesen werden: ";
inline constexpr char kReplaceUnreadQuestion[] =
    "Sollen sie durch die Liste in diesem Fenster ersetzt werden? Alle dort gespeicherten Themes "
    "und Einstellungen gehen dabei verloren.";
// "Übernehmen" when the file could be read now: its themes join the window's list first.
inline constexpr char kMergedCaption[] = "Einstellungen";
inline constexpr char kMergedStored[] =
    "Die gespeicherten Einstellungen konnten jetzt gelesen werden. Ihre Themes stehen nun am Anfang "
    "der Liste, die hier hinzugef\xFCgten dahinter.\r\n\r\nBitte pr\xFC" "fen Sie die Liste und klicken Sie "
    "dann erneut auf \"\xDC" "bernehmen\".";
inline constexpr char kCloseQuestion[] = "M\xF6" "chten Sie wirklich alle \xC4nderungen verwerfen ?";

// When the autostart shortcut cannot be written or removed; the Startup folder follows.
inline constexpr char kErrorCaption[] = "Fehler";
inline constexpr char kShortcutNotWritten[] =
    "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht angelegt werden. Ohne sie "
    "wechseln die Themes nicht.\r\n\r\nOrdner: ";
inline constexpr char kShortcutNotRemoved[] =
    "Die Verkn\xFCpfung f\xFCr den Start bei der Anmeldung konnte nicht entfernt werden. Die Themes "
    "wechseln weiter bei jeder Anmeldung.\r\n\r\nOrdner: ";

inline constexpr char kAddDialogTitle[] = "Theme(s) w\xE4hlen";
inline constexpr char kAddDialogFilter[] =
    "All Supported Themes|*.theme;*.deskthemepack;*.themepack|Themes (*.theme)|*.theme|"
    "Win7-ThemePacks (*.themepack)|*.themepack|Win8-ThemePacks (*.deskthemepack)|*.deskthemepack";
// Chosen files whose names the settings file cannot hold exactly; the count goes first.
inline constexpr char kOneNameLeftOut[] =
    "1 Datei konnte nicht hinzugef\xFCgt werden, weil ihr Name Zeichen enth\xE4lt, die Vistrel nicht "
    "verarbeiten kann. Benennen Sie die Datei um und f\xFCgen Sie sie dann hinzu.";
inline constexpr char kNamesLeftOut[] =
    " Dateien konnten nicht hinzugef\xFCgt werden, weil ihre Namen Zeichen enthalten, die Vistrel nicht "
    "verarbeiten kann. Benennen Sie die Dateien um und f\xFCgen Sie sie dann hinzu.";
// Before a save that cannot keep every character: the entries follow, one a line, then the
// question.
inline constexpr char kQuestionMarksAhead[] =
    "Diese Eintr\xE4ge enthalten Zeichen, die Vistrel nicht unterscheiden kann. Sie w\xFCrden mit \"?\" "
    "an Stelle dieser Zeichen gespeichert:";
inline constexpr char kSaveAnyway[] = "Trotzdem speichern?";

// The same when the name of the files' folder is the cause; the count goes first.
inline constexpr char kOneNameLeftOutForFolder[] =
    "1 Datei konnte nicht hinzugef\xFCgt werden, weil der Name ihres Ordners Zeichen enth\xE4lt, die Vistrel "
    "nicht verarbeiten kann. Verschieben Sie die Datei in einen anderen Ordner oder benennen Sie den "
    "Ordner um.";
inline constexpr char kNamesLeftOutForFolder[] =
    " Dateien konnten nicht hinzugef\xFCgt werden, weil der Name ihres Ordners Zeichen enth\xE4lt, die Vistrel "
    "nicht verarbeiten kann. Verschieben Sie die Dateien in einen anderen Ordner oder benennen Sie den "
    "Ordner um.";

// The wallpaper dialog.
inline constexpr char kWallpaperDialogTitle[] = "Wallpapers";
inline constexpr char kChangeFolderEntry[] = "<Verzeichniss wechseln>";
inline constexpr char kNameColumn[] = "Name";
inline constexpr char kTypeColumn[] = "Typ";
inline constexpr char kSelectAllCheckBox[] = "Alle Ausw\xE4hlen/Abw\xE4hlen";
inline constexpr char kOkButton[] = "OK";
inline constexpr char kCancelButton[] = "Abbrechen";
inline constexpr char kStandardRowSuffix[] = "  (Standard)";
inline constexpr char kFolderChoiceTitle[] = "Verzeichniss wechseln";
inline constexpr char kFolderNameUnusable[] =
    "Dieses Verzeichnis kann nicht verwendet werden, weil sein Name Zeichen enth\xE4lt, die Vistrel "
    "nicht verarbeiten kann.";

inline constexpr char kLauncherExe[] = "Vistrel_Launch.exe";
inline constexpr char kAutostartLink[] = "Vistrel_Launch.lnk";
inline constexpr char kShortcutDescription[] = "Vistrel-Launcher";

}  // namespace vistrel::texts
