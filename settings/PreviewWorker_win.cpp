#include "settings/PreviewWorker_win.h"

#include <atomic>
#include <utility>

namespace vistrel {

// What the worker threads and the window's thread share. Each thread holds a reference of its
// own, so a decode left running at the end of the program, or stuck in a read that never
// returns, never touches freed memory.
struct PreviewWorker::Shared {
  Decode decode;
  Done done;
  HANDLE wake = nullptr;  // auto-reset: set when a request comes for the idle thread, or the end
  std::atomic<unsigned> wanted{0};
  std::atomic<bool> ending{false};
  CRITICAL_SECTION lock;
  std::optional<PreviewRequest> pending;  // guarded by lock
  int threads = 0;                         // alive; guarded by lock
  bool idle = false;                       // one thread waits for a request; guarded by lock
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
  Locked locked(shared_->lock);
  started_ = StartThread();
}

PreviewWorker::~PreviewWorker() {
  // No wait: a thread may be stuck in a read of a share that never answers, and the end of the
  // program must not be. Each thread ends on its own once it sees the end.
  shared_->ending = true;
  SetEvent(shared_->wake);
}

bool PreviewWorker::StartThread() {
  auto* reference = new std::shared_ptr<Shared>(shared_);
  HANDLE thread = CreateThread(nullptr, 0, Run, reference, 0, nullptr);
  if (!thread) {
    delete reference;
    return false;
  }
  ++shared_->threads;
  // Where both want the processor (one core, or a busy machine), the window's thread wins.
  SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
  CloseHandle(thread);
  return true;
}

void PreviewWorker::Post(PreviewRequest request) {
  Locked locked(shared_->lock);
  shared_->wanted = request.serial;
  shared_->finished.reset();
  shared_->picture = {};
  shared_->pending = std::move(request);
  if (shared_->idle) {
    SetEvent(shared_->wake);
    return;
  }
  // Every thread is still busy with a stale request: one that asks whether to stop ends at its
  // next question, but one stuck in a read does not. A new thread takes the newest request, so
  // a share that never answers holds up only its own row; a few such threads at most, and
  // beyond that the request waits for the first thread to come free.
  if (shared_->threads < kMostThreads) StartThread();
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
  for (;;) {
    std::optional<PreviewRequest> request;
    bool waits = false;
    {
      Locked locked(shared->lock);
      if (shared->ending) {
        --shared->threads;
        return 0;
      }
      request.swap(shared->pending);
      if (!request) {
        // One thread waits for the next request; any other that comes free ends.
        if (shared->idle) {
          --shared->threads;
          return 0;
        }
        shared->idle = waits = true;
      }
    }
    if (waits) {
      WaitForSingleObject(shared->wake, INFINITE);
      Locked locked(shared->lock);
      shared->idle = false;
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
}

}  // namespace vistrel
