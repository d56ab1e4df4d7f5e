#pragma once
// Wraps a storage and interrupts an IniFile at one chosen step, where a step is any call on
// the storage or on a file it opened. Fail: that call fails and the rest goes on. Die: the
// program is gone from that call on; a write there stops half-way, nothing after it reaches
// the disk, and the open files are closed only as the system closes a dead program's files.
// Header-only, so that native and Wine tests share it.
#include <memory>
#include <string>

#include "common/IniFileStorage.h"
#include "tests/support/PassThroughStorage.h"

namespace vistrel::testing {

class InterruptedStorage final : public PassThroughStorage {
 public:
  enum class Mode { Fail, Die };

  // step 0 interrupts nothing and only counts.
  InterruptedStorage(IniFileStorage& inner, int step, Mode mode) : PassThroughStorage(inner), step_(step), mode_(mode) {}

  int Steps() const { return steps_; }
  bool Dead() const { return dead_; }

  Opened OpenExisting(const std::string& path) override {
    if (Interrupted()) return {};
    Opened opened = inner_.OpenExisting(path);
    opened.file = Wrap(std::move(opened.file));
    return opened;
  }
  std::unique_ptr<StoredFile> HoldForReplacing(const std::string& path, bool& missing) override {
    missing = false;
    if (Interrupted()) return nullptr;
    return Wrap(inner_.HoldForReplacing(path, missing));
  }
  std::unique_ptr<StoredFile> CreateExclusive(const std::string& path) override {
    if (Interrupted()) return nullptr;
    return Wrap(inner_.CreateExclusive(path));
  }
  std::unique_ptr<StoredFile> OpenForRewriting(const std::string& path, bool create) override {
    if (Interrupted()) return nullptr;
    return Wrap(inner_.OpenForRewriting(path, create));
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    return !Interrupted() && inner_.MoveReplacing(from, to);
  }
  void Remove(const std::string& path) override {
    if (!Interrupted()) inner_.Remove(path);
  }
  void Pause(int milliseconds) override {
    if (!Interrupted()) inner_.Pause(milliseconds);
  }

 private:
  class File final : public StoredFile {
   public:
    File(InterruptedStorage& owner, std::unique_ptr<StoredFile> inner) : owner_(owner), inner_(std::move(inner)) {}
    bool ReadAll(std::string& bytes) override { return !owner_.Interrupted() && inner_->ReadAll(bytes); }
    bool Write(std::string_view bytes) override {
      const bool wasDead = owner_.dead_;
      if (owner_.Interrupted()) {
        if (!wasDead && owner_.dead_) inner_->Write(bytes.substr(0, bytes.size() / 2));
        return false;
      }
      return inner_->Write(bytes);
    }
    bool Flush() override { return !owner_.Interrupted() && inner_->Flush(); }
    bool Rewrite(std::string_view bytes) override {
      const bool wasDead = owner_.dead_;
      if (owner_.Interrupted()) {
        // Dying half-way through a write in place leaves the file cut: the one case the
        // replacement through a temporary file exists to avoid.
        if (!wasDead && owner_.dead_) inner_->Rewrite(bytes.substr(0, bytes.size() / 2));
        return false;
      }
      return inner_->Rewrite(bytes);
    }
    std::string FinalPath() override { return inner_->FinalPath(); }

   private:
    InterruptedStorage& owner_;
    std::unique_ptr<StoredFile> inner_;
  };

  std::unique_ptr<StoredFile> Wrap(std::unique_ptr<StoredFile> file) {
    if (!file) return nullptr;
    return std::make_unique<File>(*this, std::move(file));
  }

  // Counts the step; true when this call must not do its work.
  bool Interrupted() {
    if (dead_) return true;
    if (++steps_ != step_) return false;
    if (mode_ == Mode::Die) dead_ = true;
    return true;
  }

  int step_;
  Mode mode_;
  int steps_ = 0;
  bool dead_ = false;
};

}  // namespace vistrel::testing
