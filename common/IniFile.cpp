#include "common/IniFile.h"

#include "common/Cp1252Text.h"
#include "common/SealedCopy.h"

namespace vistrel {
namespace {

// Where the content goes: the file's real place when the system can tell (a symbolic link is
// followed to its target, so that replacing the file leaves the link a link).
std::string RealPath(StoredFile* file, const std::string& path) {
  if (!file) return path;
  std::string real = file->FinalPath();
  return real.empty() ? path : real;
}

}  // namespace

bool IniFile::Fail(FileFault fault) {
  fault_ = fault == FileFault::None ? FileFault::Other : fault;
  return false;
}

bool IniFile::CreateIniFile(const std::string& path) {
  CloseIniFile();
  fault_ = FileFault::None;
  bool missing = false;
  std::unique_ptr<StoredFile> held;
  for (int attempt = 1;; ++attempt) {
    held = storage_.HoldForReplacing(path, missing);
    if (held || missing) break;
    // The other program keeps the file only for the moment of its own read or write.
    if (storage_.LastFault() != FileFault::InUse || attempt == kReplaceAttempts) return Fail(storage_.LastFault());
    storage_.Pause(100);
  }
  if (missing) {
    // A symbolic link whose target does not exist yet looks like no file; the target is made
    // through it, so that the link stays a link. Anything else that was made here goes again:
    // the replacement below creates the file in one step.
    if (std::unique_ptr<StoredFile> made = storage_.OpenForRewriting(path, true)) {
      const std::string target = made->FinalPath();
      std::string content;
      // Not empty: another program made the file meanwhile, and it is kept.
      const bool madeByOther = !made->ReadAll(content) || !content.empty();
      if (madeByOther || (!target.empty() && !EqualsIgnoringAsciiCase(target, path))) {
        held = std::move(made);
      } else {
        made.reset();
        storage_.Remove(path);
      }
    }
  }
  const std::string real = RealPath(held.get(), path);
  if (held) {
    // The copy of an unfinished write would be overwritten by the replacement made below.
    std::string unused;
    FinishInterruptedWrite(real, held.get(), true, unused);
  }
  // Creating the replacement now tells at once whether the folder takes new files, and keeps a
  // second writer out until this one is done.
  std::unique_ptr<StoredFile> temporary = storage_.CreateExclusive(TemporaryPathFor(real));
  const bool inPlace = !temporary;
  if (inPlace && !held) {
    // A new file where nothing can be made beside it: the file itself, made now, takes the content.
    held = storage_.OpenForRewriting(real, true);
    if (!held) return Fail(storage_.LastFault());
  }
  path_ = real;
  held_ = std::move(held);
  temporary_ = std::move(temporary);
  document_ = IniDocument();
  open_ = created_ = true;
  readOnly_ = false;
  inPlace_ = inPlace;
  return true;
}

bool IniFile::OpenIniFile(const std::string& path) {
  CloseIniFile();
  fault_ = FileFault::None;
  IniFileStorage::Opened opened = storage_.OpenExisting(path);
  std::string bytes;
  if (!opened.file || !opened.file->ReadAll(bytes)) return Fail(storage_.LastFault());
  // Why it could not be opened for writing, should anything be written into it.
  readOnlyFault_ = opened.readOnly ? storage_.LastFault() : FileFault::None;
  path_ = RealPath(opened.file.get(), path);
  FinishInterruptedWrite(path_, opened.file.get(), !opened.readOnly, bytes);
  held_ = std::move(opened.file);
  document_ = IniDocument::Parse(std::move(bytes));
  open_ = true;
  created_ = inPlace_ = false;
  readOnly_ = opened.readOnly;
  return true;
}

bool IniFile::CloseIniFile() {
  if (!open_) return true;
  bool stored = true;
  if (created_ || document_.Changed()) {
    stored = readOnly_ ? Fail(readOnlyFault_ == FileFault::None ? FileFault::ReadOnly : readOnlyFault_) : WriteBack();
  }
  temporary_.reset();
  held_.reset();
  document_ = IniDocument();
  open_ = created_ = readOnly_ = inPlace_ = false;
  return stored;
}

bool IniFile::WriteBack() {
  const std::string bytes = document_.Serialize();
  if (!inPlace_ && ReplaceWhole(bytes)) return true;
  // No replacement: the content goes into the file itself, through the handle held since it
  // was opened or a new one.
  if (!held_) held_ = storage_.OpenForRewriting(path_, created_);
  if (!held_) return Fail(storage_.LastFault());
  // A complete copy first: should the program end in the middle of the write, the next read
  // finds the copy and finishes the write from it. Where no copy can be made at all, the write
  // goes in unprotected.
  std::string copyPath;
  for (const std::string& candidate : CopyPathsFor(path_)) {
    if (std::unique_ptr<StoredFile> copy = storage_.CreateExclusive(candidate)) {
      const bool complete = copy->Write(SealedCopy(bytes)) && copy->Flush();
      copy.reset();
      if (complete) {
        copyPath = candidate;
        break;
      }
      storage_.Remove(candidate);
    }
  }
  const bool written = held_->Rewrite(bytes);
  const FileFault fault = storage_.LastFault();
  // A failed write in place stops before anything changes (the file grows first), so the old
  // content stands, and a copy left behind would put the new one in place at the next read.
  if (!copyPath.empty()) storage_.Remove(copyPath);
  return written || Fail(fault);
}

void IniFile::FinishInterruptedWrite(const std::string& path, StoredFile* file, bool writable, std::string& bytes) {
  for (const std::string& copyPath : CopyPathsFor(path)) {
    // A copy is held only while it is being made, a matter of milliseconds, or by a writer that
    // was just ended and whose handles the system has not closed yet: worth a short wait, after
    // which a copy still held is a live writer's, and none of this reader's business.
    IniFileStorage::Opened opened = storage_.OpenExisting(copyPath);
    for (int attempt = 1; !opened.file && storage_.LastFault() == FileFault::InUse && attempt < kReplaceAttempts;
         ++attempt) {
      storage_.Pause(100);
      opened = storage_.OpenExisting(copyPath);
    }
    std::string copy;
    if (!opened.file || !opened.file->ReadAll(copy)) continue;
    const std::optional<std::string> content = ContentOfSealedCopy(copy);
    opened.file.reset();
    if (content) {
      // While the writer is still at work (or the file cannot be written here), the copy is
      // what the file is about to hold.
      bytes = *content;
      if (!writable || !file->Rewrite(*content)) return;
    } else if (!writable) {
      continue;
    }
    // Restored, or cut off before it was complete (the file itself was not touched then).
    storage_.Remove(copyPath);
    if (content) return;
  }
}

std::vector<std::string> IniFile::CopyPathsFor(const std::string& path) {
  std::vector<std::string> paths{TemporaryPathFor(path)};
  if (std::string spare = storage_.SpareCopyPath(path); !spare.empty()) paths.push_back(std::move(spare));
  return paths;
}

bool IniFile::ReplaceWhole(const std::string& bytes) {
  const std::string temporaryPath = TemporaryPathFor(path_);
  if (!temporary_) temporary_ = storage_.CreateExclusive(temporaryPath);
  if (!temporary_) return false;
  const bool complete = temporary_->Write(bytes) && temporary_->Flush();
  temporary_.reset();
  if (complete) {
    // A file cannot be renamed over while it is open, not even by its own holder.
    held_.reset();
    for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
      if (storage_.MoveReplacing(temporaryPath, path_)) return true;
      if (attempt < kReplaceAttempts) storage_.Pause(100);
    }
  }
  storage_.Remove(temporaryPath);
  return false;
}

}  // namespace vistrel
