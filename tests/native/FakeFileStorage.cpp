#include "FakeFileStorage.h"

namespace vistrel::testing {
namespace {

class FakeFile final : public StoredFile {
 public:
  FakeFile(FakeFileStorage& storage, std::string path) : storage_(storage), path_(std::move(path)) {
    ++storage_.openHandles;
  }
  ~FakeFile() override { --storage_.openHandles; }

  bool ReadAll(std::string& bytes) override {
    if (const auto fails = storage_.unreadable.find(path_); fails != storage_.unreadable.end()) {
      storage_.lastFault = fails->second;
      return false;
    }
    const auto found = storage_.files.find(path_);
    if (found == storage_.files.end()) return false;
    bytes = found->second;
    return true;
  }
  bool Write(std::string_view bytes) override {
    storage_.files[path_].append(bytes);
    return true;
  }
  bool Flush() override { return true; }
  bool Rewrite(std::string_view bytes) override {
    storage_.files[path_] = std::string(bytes);
    return true;
  }
  std::string FinalPath() override { return path_; }

 private:
  FakeFileStorage& storage_;
  std::string path_;
};

}  // namespace

std::string FakeFileStorage::Resolve(const std::string& path) const {
  const auto link = links.find(path);
  return link == links.end() ? path : link->second;
}

std::unique_ptr<StoredFile> FakeFileStorage::Handle(const std::string& path) {
  return std::make_unique<FakeFile>(*this, Resolve(path));
}

std::unique_ptr<StoredFile> FakeFileStorage::Refuse(FileFault fault) {
  lastFault = fault;
  return nullptr;
}

bool FakeFileStorage::MayCreate(const std::string& path) const {
  return !closedFolders.contains(path.substr(0, path.rfind('\\') + 1));
}

bool FakeFileStorage::ReaderKeepsWritersOut(const std::string& path) const {
  const auto reader = heldByReader.find(path);
  return reader != heldByReader.end() && !reader->second;
}

IniFileStorage::Opened FakeFileStorage::OpenExisting(const std::string& path) {
  const std::string real = Resolve(path);
  if (!files.contains(real)) return {Refuse(FileFault::NotFound), false};
  if (locked.contains(real)) return {Refuse(FileFault::InUse), false};
  if (const auto refused = unopenable.find(real); refused != unopenable.end()) return {Refuse(refused->second), false};
  if (readOnly.contains(real)) lastFault = FileFault::ReadOnly;
  if (ReaderKeepsWritersOut(real)) lastFault = FileFault::InUse;
  return {Handle(real), readOnly.contains(real) || ReaderKeepsWritersOut(real)};
}

std::unique_ptr<StoredFile> FakeFileStorage::HoldForReplacing(const std::string& path, bool& missing) {
  const std::string real = Resolve(path);
  missing = !files.contains(real);
  if (missing) return Refuse(FileFault::NotFound);
  if (readOnly.contains(real)) return Refuse(FileFault::ReadOnly);
  if (locked.contains(real) || ReaderKeepsWritersOut(real)) return Refuse(FileFault::InUse);
  if (const auto refused = unopenable.find(real); refused != unopenable.end()) return Refuse(refused->second);
  return Handle(real);
}

std::unique_ptr<StoredFile> FakeFileStorage::CreateExclusive(const std::string& path) {
  if (locked.contains(path)) return Refuse(FileFault::InUse);
  if (!files.contains(path) && !MayCreate(path)) return Refuse(FileFault::AccessDenied);
  files[path].clear();
  return Handle(path);
}

std::unique_ptr<StoredFile> FakeFileStorage::OpenForRewriting(const std::string& path, bool create) {
  const std::string real = Resolve(path);
  if (!files.contains(real) && !(create && MayCreate(real))) {
    return Refuse(create ? FileFault::AccessDenied : FileFault::NotFound);
  }
  if (readOnly.contains(real)) return Refuse(FileFault::ReadOnly);
  if (locked.contains(real) || ReaderKeepsWritersOut(real)) return Refuse(FileFault::InUse);
  files.try_emplace(real);
  return Handle(real);
}

bool FakeFileStorage::MoveReplacing(const std::string& from, const std::string& to) {
  if (moveFailures > 0) {
    --moveFailures;
    lastFault = FileFault::InUse;
    return false;
  }
  const auto found = files.find(from);
  if (found == files.end()) {
    lastFault = FileFault::NotFound;
    return false;
  }
  // A rename takes the name itself: a link there is replaced by the file, as on Windows.
  if (locked.contains(to) || heldByReader.contains(to)) {
    lastFault = FileFault::InUse;
    return false;
  }
  std::string bytes = std::move(found->second);
  files.erase(found);
  links.erase(to);
  files[to] = std::move(bytes);
  return true;
}

}  // namespace vistrel::testing
