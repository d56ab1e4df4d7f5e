#include "settings/PreviewWorker_win.h"

#include <atomic>
#include <utility>

namespace vistrel {

// What the worker thread and the window's thread share. The thread holds a reference of its
// own, so a decode left running at the end of the program never touches freed memory.
struct PreviewWorker::Shared {
  Decode decode;
  Done done;
  HANDLE wake = nullptr;  // auto-reset: set when a request or the end comes
  std::atomic<unsigned> wanted{0};
  std::atomic<bool> ending{false};
  CRITICAL_SECTION lock;
  std::optional<PreviewRequest> pending;  // guarded by lock
  std::optional<unsigned> finished;  // the request whose picture is kept; guarded by lock
  PreviewPicture picture;            // guarded by lock

  Shared(Decode d, Done n) : decode(std::move(d)), done(std::move(n)) {
    InitializeCriticalSection(&lock);
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~Shared() {
    if (wake) CloseHandle(wake);
    DeleteCriticalSection(&lock);
  }
  bool IsStale(unsigned serial) const { return ending.load() || wanted.load() != serial; }
};

namespace {

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

PreviewWorker::PreviewWorker(Decode decode, Done done)
    : shared_(std::make_shared<Shared>(std::move(decode), std::move(done))) {
  if (!shared_->wake) return;
  auto* reference = new std::shared_ptr<Shared>(shared_);
  thread_ = CreateThread(nullptr, 0, Run, reference, 0, nullptr);
  if (!thread_) {
    delete reference;
    return;
  }
  // Where both want the processor (one core, or a busy machine), the window's thread wins.
  SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
}

PreviewWorker::~PreviewWorker() {
  if (!thread_) return;
  shared_->ending = true;
  SetEvent(shared_->wake);
  WaitForSingleObject(thread_, kEndWaitMilliseconds);
  CloseHandle(thread_);
}

void PreviewWorker::Post(PreviewRequest request) {
  Locked locked(shared_->lock);
  shared_->wanted = request.serial;
  shared_->finished.reset();
  shared_->picture = {};
  shared_->pending = std::move(request);
  SetEvent(shared_->wake);
}

void PreviewWorker::Abandon(unsigned serial) {
  Locked locked(shared_->lock);
  shared_->wanted = serial;
  shared_->finished.reset();
  shared_->picture = {};
  shared_->pending.reset();
}

std::optional<PreviewPicture> PreviewWorker::Take(unsigned serial) {
  Locked locked(shared_->lock);
  if (shared_->finished != serial || shared_->wanted != serial) return std::nullopt;
  shared_->finished.reset();
  return std::exchange(shared_->picture, PreviewPicture{});
}

DWORD WINAPI PreviewWorker::Run(LPVOID parameter) {
  const std::shared_ptr<Shared> shared = *static_cast<std::shared_ptr<Shared>*>(parameter);
  delete static_cast<std::shared_ptr<Shared>*>(parameter);
  while (!shared->ending) {
    std::optional<PreviewRequest> request;
    {
      Locked locked(shared->lock);
      request.swap(shared->pending);
    }
    if (!request) {
      WaitForSingleObject(shared->wake, INFINITE);
      continue;
    }
    const unsigned serial = request->serial;
    const StopRequest stop = [&shared, serial] { return shared->IsStale(serial); };
    PreviewPicture picture;
    try {
      picture = shared->decode(*request, stop);
    } catch (...) {
      // Whatever went wrong, the picture counts as one that cannot be shown.
      picture = {};
    }
    bool tell = false;
    {
      Locked locked(shared->lock);
      if (!shared->IsStale(serial)) {
        shared->finished = serial;
        shared->picture = std::move(picture);
        tell = true;
      }
    }
    if (tell && shared->done) shared->done(serial);
  }
  return 0;
}

}  // namespace vistrel
