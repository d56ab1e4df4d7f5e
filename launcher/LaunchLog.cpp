#include "launcher/LaunchLog.h"

#include <deque>
#include <memory>

#include "common/Cp1252.h"

namespace vistrel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// This file is UTF-8; the compiler turns the literals into Windows-1252 bytes, like every text
// of the programs, and the line is made UTF-8 as a whole.
std::string DueText(const LaunchRecord& record) {
  std::string text = record.due ? "f\xE4llig" : "nicht f\xE4llig";
  text += " (letzter Wechsel am " + std::to_string(record.lastChangeDay) + ".; ";
  text += record.interval == 0 ? std::string("bei jeder Anmeldung")
                               : "alle " + std::to_string(record.interval) + (record.interval == 1 ? " Tag" : " Tage");
  text += "; heute der " + std::to_string(record.today) + ".)";
  return text;
}

const char* FaultText(FileFault fault) {
  switch (fault) {
    case FileFault::ReadOnly: return "schreibgesch\xFCtzt";
    case FileFault::InUse: return "von einem anderen Programm gesperrt";
    case FileFault::AccessDenied: return "Zugriff verweigert";
    case FileFault::DiskFull: return "Datentr\xE4ger voll";
    case FileFault::NotFound: return "nicht gefunden";
    case FileFault::Folder: return "ein Ordner, keine Datei";
    case FileFault::TooLarge: return "gr\xF6\xDF" "er als 256 MB";
    case FileFault::ReadError:
    case FileFault::None:
    case FileFault::Other: break;
  }
  return "Lesefehler";
}

std::string ApplyText(const LaunchRecord& record) {
  if (record.startError) {
    return "\xDC" "bergabe an Windows fehlgeschlagen (Windows-Fehler " + std::to_string(*record.startError) + ")";
  }
  if (!record.windowFound) return "kein Anpassungsfenster gefunden";
  std::string text = "Anpassungsfenster gefunden";
  if (record.hiddenAfterMilliseconds) {
    text += ", nach " + std::to_string(*record.hiddenAfterMilliseconds) + " ms verborgen";
  }
  text += record.windowClosed ? ", geschlossen" : ", nicht geschlossen";
  return text;
}

}  // namespace

std::string FormatLaunchLine(const LaunchRecord& record) {
  std::string line = record.time;
  if (record.settingsFault != FileFault::None) {
    line += "; Einstellungen nicht lesbar (";
    line += FaultText(record.settingsFault);
    line += "): nichts ge\xE4ndert";
    return Cp1252ToUtf8(line);
  }
  if (!record.settingsRead) {
    line += "; keine Einstellungen gelesen: nichts zu tun";
    return Cp1252ToUtf8(line);
  }
  if (record.logonSoundAsked) {
    line += "; Anmeldesound: " + (record.logonSound.empty() ? std::string("keiner") : record.logonSound);
  }
  line += "; " + DueText(record);
  if (!record.changeLeftOut.empty()) line += "; Wechsel ausgelassen: " + record.changeLeftOut;
  if (!record.themesPassedOver.empty()) line += "; \xFC" "bersprungen: " + record.themesPassedOver;
  if (!record.themeHandedOver.empty()) {
    line += "; Theme \xFC" "bergeben: " + record.themeHandedOver + "; " + ApplyText(record);
    if (!record.wallpaper.empty()) line += "; Hintergrundbild: " + record.wallpaper;
  } else if (!record.noThemeReason.empty()) {
    line += "; kein Theme \xFC" "bergeben: " + record.noThemeReason;
  }
  // A line end inside a name would split the record; no control character belongs in a name.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return Cp1252ToUtf8(line);
}

std::string AppendLaunchLine(std::string_view previous, std::string_view line) {
  if (previous.starts_with(kByteOrderMark)) previous.remove_prefix(kByteOrderMark.size());
  std::deque<std::string_view> lines;
  while (!previous.empty()) {
    std::size_t end = previous.find('\n');
    std::string_view one = previous.substr(0, end);
    previous.remove_prefix(end == std::string_view::npos ? previous.size() : end + 1);
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    lines.push_back(one);
    if (lines.size() > static_cast<std::size_t>(kLaunchLogRuns - 1)) lines.pop_front();
  }
  std::string bytes(kByteOrderMark);
  for (std::string_view one : lines) {
    bytes += one;
    bytes += "\r\n";
  }
  bytes += line;
  bytes += "\r\n";
  return bytes;
}

bool WriteLaunchLog(IniFileStorage& files, const std::string& directory, const LaunchRecord& record) {
  const std::string path = directory + kLaunchLogFileName;
  std::string previous;
  if (IniFileStorage::Opened old = files.OpenExisting(path); old.file) {
    if (!old.file->ReadAllUpTo(previous, kLaunchLogReadLimit)) previous.clear();
  }
  const std::string bytes = AppendLaunchLine(previous, FormatLaunchLine(record));
  // Written whole beside it, then put in its place in one step: a run ended by force meanwhile
  // leaves the old log readable.
  const std::string temporary = path + ".tmp";
  {
    std::unique_ptr<StoredFile> file = files.CreateExclusive(temporary);
    if (!file || !file->Write(bytes) || !file->Flush()) {
      file.reset();
      files.Remove(temporary);
      return false;
    }
  }
  if (!files.MoveReplacing(temporary, path)) {
    files.Remove(temporary);
    return false;
  }
  return true;
}

}  // namespace vistrel
