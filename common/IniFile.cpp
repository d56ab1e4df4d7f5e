#include "common/IniFile.h"

namespace vistrel {

bool IniFile::CreateIniFile(const std::string& path) {
  CloseIniFile();
  bool missing = false;
  std::unique_ptr<StoredFile> held = storage_.HoldForReplacing(path, missing);
  if (!held && !missing) return false;
  // Creating the replacement now tells at once whether the folder can be written, and keeps a
  // second writer out until this one is done.
  std::unique_ptr<StoredFile> temporary = storage_.CreateExclusive(TemporaryPathFor(path));
  if (!temporary) return false;
  path_ = path;
  held_ = std::move(held);
  temporary_ = std::move(temporary);
  document_ = IniDocument();
  open_ = created_ = true;
  readOnly_ = false;
  return true;
}

bool IniFile::OpenIniFile(const std::string& path) {
  CloseIniFile();
  IniFileStorage::Opened opened = storage_.OpenExisting(path);
  std::string bytes;
  if (!opened.file || !opened.file->ReadAll(bytes)) return false;
  path_ = path;
  held_ = std::move(opened.file);
  document_ = IniDocument::Parse(bytes);
  open_ = true;
  created_ = false;
  readOnly_ = opened.readOnly;
  return true;
}

void IniFile::CloseIniFile() {
  if (!open_) return;
  if (!readOnly_ && (created_ || document_.Changed())) WriteBack();
  temporary_.reset();
  held_.reset();
  document_ = IniDocument();
  open_ = created_ = readOnly_ = false;
}

void IniFile::WriteBack() {
  const std::string temporaryPath = TemporaryPathFor(path_);
  if (!temporary_) temporary_ = storage_.CreateExclusive(temporaryPath);
  if (!temporary_) return;
  const bool complete = temporary_->Write(document_.Serialize()) && temporary_->Flush();
  temporary_.reset();
  // A file cannot be renamed over while it is open, not even by its own holder.
  held_.reset();
  if (complete) {
    for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
      if (storage_.MoveReplacing(temporaryPath, path_)) return;
      if (attempt < kReplaceAttempts) storage_.Pause(100);
    }
  }
  storage_.Remove(temporaryPath);
}

}  // namespace vistrel
