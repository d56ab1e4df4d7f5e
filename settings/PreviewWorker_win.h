#pragma once
// The threads that read and decode preview pictures, so that the window's thread never waits
// for one. Every request carries a serial number and only the newest one is wanted: a newer
// request replaces one that has not started, and the decode under way learns through its stop
// request that it has become stale and gives up. A finished picture is kept until the window's
// thread takes it; `done` tells it so (from a worker thread, typically by posting a message).
// The window's thread turns the picture into a bitmap itself: GDI objects never cross threads.
//
// One thread does the work while its files answer. A read of a share that never answers asks
// no stop question, so a request that finds every thread busy goes to a new thread; a stuck one
// ends whenever its read returns, or with the program.
//
// Requests that follow each other closely come from a key held down: each would be stale long
// before a large picture is decoded, and decoding them anyway takes the processor from the
// window's thread, which has the next key to handle (Wine gives the worker no lower priority).
// Such a request waits a moment first and is never begun when a newer one comes meanwhile; a
// request after a pause is begun at once.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image/StopRequest.h"
#include "settings/PreviewImage_win.h"

namespace vistrel {

struct PreviewRequest {
  unsigned serial = 0;
  std::string path;  // a wallpaper or a pack, or with `themeFile` a ".theme" file
  int width = 0;
  int height = 0;
  bool themeFile = false;
  // The theme file whose style name is wanted with the picture, as the list holds it.
  std::string stylePath{};
};

// A request this soon after the one before counts as following it, and waits this long for a
// newer one before it is begun. Key repeat sends one each 33 ms or so, at the slowest setting
// one each 400 ms; a click or a single key press comes after a longer pause.
struct PreviewPacing {
  DWORD followMilliseconds = 150;
  DWORD settleMilliseconds = 50;
};

class PreviewWorker {
 public:
  using Decode = std::function<PreviewPicture(const PreviewRequest&, const StopRequest&)>;
  using Done = std::function<void(unsigned serial)>;

  // Threads at most, each one busy with a stale request (a read stuck on a share, one tile of
  // a JPEG 2000) before a request waits for the first to come free.
  static constexpr int kMostThreads = 8;

  PreviewWorker(Decode decode, Done done, PreviewPacing pacing = {});
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // False when no thread could be started; the caller then decodes on its own thread.
  bool Started() const { return started_; }
  // The newest request: any older one is abandoned.
  void Post(PreviewRequest request);
  // Nothing is wanted any more beyond `serial` (a picture that needs no decoding was shown).
  void Abandon(unsigned serial);
  // The picture of request `serial`, once, when it is finished and still the newest.
  std::optional<PreviewPicture> Take(unsigned serial);

  struct Shared;

 private:
  static DWORD WINAPI Run(LPVOID shared);
  // One more thread; the caller holds the lock.
  bool StartThread();

  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace vistrel
