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

 private:
  FakeFileStorage& storage_;
  std::string path_;
};

}  // namespace

std::unique_ptr<StoredFile> FakeFileStorage::Handle(const std::string& path) {
  return std::make_unique<FakeFile>(*this, path);
}

IniFileStorage::Opened FakeFileStorage::OpenExisting(const std::string& path) {
  if (!files.contains(path) || locked.contains(path)) return {};
  return {Handle(path), readOnly.contains(path)};
}

std::unique_ptr<StoredFile> FakeFileStorage::HoldForReplacing(const std::string& path, bool& missing) {
  missing = !files.contains(path);
  if (missing || readOnly.contains(path) || locked.contains(path)) return nullptr;
  return Handle(path);
}

std::unique_ptr<StoredFile> FakeFileStorage::CreateExclusive(const std::string& path) {
  if (locked.contains(path)) return nullptr;
  files[path].clear();
  return Handle(path);
}

bool FakeFileStorage::MoveReplacing(const std::string& from, const std::string& to) {
  if (moveFailures > 0) {
    --moveFailures;
    return false;
  }
  const auto found = files.find(from);
  if (found == files.end() || locked.contains(to)) return false;
  std::string bytes = std::move(found->second);
  files.erase(found);
  files[to] = std::move(bytes);
  return true;
}

}  // namespace vistrel::testing
