#include "settings/SettingsProgram_win.h"

#include <commctrl.h>

#include <deque>

#include "common/OsVersion_win.h"
#include "common/SystemLibrary_win.h"
#include "settings/MainWindow_win.h"
#include "settings/SettingsProgram.h"
#include "settings/SettingsServices_win.h"

namespace vistrel {
namespace {

// Hands events to the command loop one at a time. Message boxes and the file dialog run their
// own message loops inside a handler; events that arrive meanwhile wait for it to finish.
class EventPump {
 public:
  void Attach(SettingsProgram& program) { program_ = &program; }
  bool Finished() const { return finished_; }
  void Finish() { finished_ = true; }

  void Deliver(const Event& event) {
    if (finished_ || !program_) return;
    if (busy_) {
      waiting_.push_back(event);
      return;
    }
    busy_ = true;
    Handle(event);
    while (!waiting_.empty() && !finished_) {
      const Event next = waiting_.front();
      waiting_.pop_front();
      Handle(next);
    }
    waiting_.clear();
    busy_ = false;
  }

 private:
  void Handle(const Event& event) {
    if (program_->HandleEvent(event) == LoopStep::Leave) finished_ = true;
  }

  SettingsProgram* program_ = nullptr;
  bool busy_ = false;
  bool finished_ = false;
  std::deque<Event> waiting_;
};

}  // namespace

int RunSettingsProgram(HINSTANCE instance) {
  if (RefuseUnsupportedWindows()) return 0;
  // Without the common controls the window cannot be made, and the start ends the program.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  if (auto* initialize = ModuleFunction<decltype(InitCommonControlsEx)>(LoadCommonControls(), "InitCommonControlsEx")) {
    initialize(&controls);
  }

  EventPump pump;
  MainWindowWin window(instance, [&pump](const Event& event) { pump.Deliver(event); });
  SettingsServicesWin services(window);
  SettingsProgram program(window, services);
  // Without a window no event could ever come: end instead of waiting for ever.
  if (!program.Start()) return 0;
  pump.Attach(program);

  MSG message;
  while (!pump.Finished()) {
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;  // the window is gone
    window.NoteInput(message.message);
    if (!IsDialogMessageW(window.Handle(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Every message counts as an event; this one names no control.
    pump.Deliver(Event{});
  }
  program.End();
  return 0;
}

}  // namespace vistrel
