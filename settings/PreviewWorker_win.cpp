#include "settings/PreviewWorker_win.h"

#include <atomic>
#include <utility>

#include "settings/CriticalSection_win.h"

namespace vistrel {

// What the worker threads and the window's thread share. Each thread holds a reference of its
// own, so a decode left running at the end of the program, or stuck in a read that never
// returns, never touches freed memory.
struct PreviewWorker::Shared {
  Decode decode;
  Done done;
  PreviewPacing pacing;
  HANDLE wake = nullptr;  // auto-reset: set when a request comes for the idle thread, or the end
  HANDLE newer = nullptr;  // auto-reset: set when a request comes, is abandoned, or the end
  std::atomic<unsigned> wanted{0};
  std::atomic<bool> ending{false};
  CriticalSection lock;
  std::optional<PreviewRequest> pending;  // guarded by lock
  int threads = 0;                         // alive; guarded by lock
  bool idle = false;                       // one thread waits for a request; guarded by lock
  int settling = 0;  // threads that wait whether a newer request follows; guarded by lock
  bool pendingFollows = false;  // `pending` came right after the request before; guarded by lock
  ULONGLONG lastPost = 0;       // GetTickCount64 of the last request; guarded by lock
  std::optional<unsigned> finished;  // the request whose picture is kept; guarded by lock
  PreviewPicture picture;            // guarded by lock

  Shared(Decode d, Done n, PreviewPacing p) : decode(std::move(d)), done(std::move(n)), pacing(p) {
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    newer = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~Shared() {
    if (newer) CloseHandle(newer);
    if (wake) CloseHandle(wake);
  }
  bool IsStale(unsigned serial) const { return ending.load() || wanted.load() != serial; }
};

PreviewWorker::PreviewWorker(Decode decode, Done done, PreviewPacing pacing)
    : shared_(std::make_shared<Shared>(std::move(decode), std::move(done), pacing)) {
  if (!shared_->wake || !shared_->newer) return;
  Locked locked(shared_->lock);
  started_ = StartThread();
}

PreviewWorker::~PreviewWorker() {
  // No wait: a thread may be stuck in a read of a share that never answers, and the end of the
  // program must not be. Each thread ends on its own once it sees the end.
  shared_->ending = true;
  SetEvent(shared_->wake);
  SetEvent(shared_->newer);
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
  const ULONGLONG now = GetTickCount64();
  shared_->pendingFollows = shared_->lastPost != 0 && now - shared_->lastPost < shared_->pacing.followMilliseconds;
  shared_->lastPost = now;
  shared_->wanted = request.serial;
  shared_->finished.reset();
  shared_->picture = {};
  shared_->pending = std::move(request);
  SetEvent(shared_->newer);
  if (shared_->idle) {
    SetEvent(shared_->wake);
    return;
  }
  // The thread that waits for a newer request takes this one.
  if (shared_->settling > 0) return;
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
  SetEvent(shared_->newer);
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
    bool follows = false;
    {
      Locked locked(shared->lock);
      if (shared->ending) {
        --shared->threads;
        return 0;
      }
      request.swap(shared->pending);
      follows = request && shared->pendingFollows;
      if (follows) {
        ++shared->settling;
        // Only a request that comes from now on counts as newer.
        ResetEvent(shared->newer);
      }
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
    if (follows) {
      WaitForSingleObject(shared->newer, shared->pacing.settleMilliseconds);
      Locked locked(shared->lock);
      --shared->settling;
      // Never begun: the newer request, if any, is taken next.
      if (shared->IsStale(serial)) continue;
    }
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
