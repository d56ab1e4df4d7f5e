#pragma once
// The one thread that decodes preview pictures, so that the window's thread never waits for
// one. Every request carries a serial number and only the newest one is wanted: a newer
// request replaces one that has not started, and the decode under way learns through its stop
// request that it has become stale and gives up. A finished picture is kept until the window's
// thread takes it; `done` tells it so (from the worker thread, typically by posting a message).
// The window's thread turns the picture into a bitmap itself: GDI objects never cross threads.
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
  std::string path;
  int width = 0;
  int height = 0;
};

class PreviewWorker {
 public:
  using Decode = std::function<PreviewPicture(const PreviewRequest&, const StopRequest&)>;
  using Done = std::function<void(unsigned serial)>;

  // How long the end of the program waits for a decode that is under way; a decode that runs
  // longer (inside one tile of a JPEG 2000) is left to end with the process.
  static constexpr DWORD kEndWaitMilliseconds = 50;

  PreviewWorker(Decode decode, Done done);
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // False when the thread could not be started; the caller then decodes on its own thread.
  bool Started() const { return thread_ != nullptr; }
  // The newest request: any older one is abandoned.
  void Post(PreviewRequest request);
  // Nothing is wanted any more beyond `serial` (a picture that needs no decoding was shown).
  void Abandon(unsigned serial);
  // The picture of request `serial`, once, when it is finished and still the newest.
  std::optional<PreviewPicture> Take(unsigned serial);

  struct Shared;

 private:
  static DWORD WINAPI Run(LPVOID shared);

  std::shared_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;
};

}  // namespace vistrel
