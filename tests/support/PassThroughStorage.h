#pragma once
// A storage that hands every call to another one: the base of the test storages that change
// what one or two calls do. Header-only, so that native and Wine tests share it.
#include <memory>
#include <string>

#include "common/IniFileStorage.h"

namespace vistrel::testing {

class PassThroughStorage : public IniFileStorage {
 public:
  explicit PassThroughStorage(IniFileStorage& inner) : inner_(inner) {}

  Opened OpenExisting(const std::string& path) override { return inner_.OpenExisting(path); }
  std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) override {
    return inner_.HoldForReplacing(path, missing);
  }
  std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) override { return inner_.CreateExclusive(path); }
  std::unique_ptr<StoredFile> OpenForRewriting(const std::string& path, bool create) override {
    return inner_.OpenForRewriting(path, create);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override { return inner_.MoveReplacing(from, to); }
  std::string SpareCopyPath(const std::string& path) override { return inner_.SpareCopyPath(path); }
  void Remove(const std::string& path) override { inner_.Remove(path); }
  void Pause(int milliseconds) override { inner_.Pause(milliseconds); }
  FileFault LastFault() const override { return inner_.LastFault(); }

 protected:
  IniFileStorage& inner_;
};

}  // namespace vistrel::testing
