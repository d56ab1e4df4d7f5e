// The preview's worker thread: only the newest request is ever handed back, a stale decode
// learns at once that it may stop, and the end of the program never waits for a decode that
// does not stop. The decodes here are stand-ins controlled by events, so each test waits for
// conditions, never for a time.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "settings/MappedFile_win.h"
#include "settings/PreviewWorker_win.h"

namespace vistrel {
namespace {

constexpr DWORD kGuard = 10000;  // only a hang reaches this

class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  void Set() { SetEvent(handle_); }
  bool WaitFor() const { return WaitForSingleObject(handle_, kGuard) == WAIT_OBJECT_0; }
  bool IsSet() const { return WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0; }

 private:
  HANDLE handle_;
};

// A picture whose one pixel says which request made it.
PreviewPicture Marked(unsigned serial) {
  PreviewPicture picture;
  picture.pixels.emplace();
  picture.pixels->width = picture.pixels->height = 1;
  picture.pixels->pixels = {static_cast<std::uint8_t>(serial), 0, 0};
  return picture;
}

TEST(PreviewWorkerWin, OnlyTheNewestRequestComesBackAndTheStaleOneStopsAtOnce) {
  Event firstStarted, firstStopped, done;
  std::atomic<unsigned> doneSerial{0};
  std::vector<unsigned> decoded;  // written by the worker thread only, read after `done`
  PreviewWorker worker(
      [&](const PreviewRequest& request, const StopRequest& stop) {
        decoded.push_back(request.serial);
        if (request.serial == 1) {
          firstStarted.Set();
          while (!stop()) Sleep(0);  // a long decode that keeps asking
          firstStopped.Set();
        }
        return Marked(request.serial);
      },
      [&](unsigned serial) {
        doneSerial = serial;
        done.Set();
      });
  ASSERT_TRUE(worker.Started());
  worker.Post({1, "a.jpg", 135, 100});
  ASSERT_TRUE(firstStarted.WaitFor());
  // Two selection changes while the first picture is decoded: the first stops, the second is
  // replaced before it starts, the third is decoded.
  worker.Post({2, "b.jpg", 135, 100});
  worker.Post({3, "c.jpg", 135, 100});
  ASSERT_TRUE(firstStopped.WaitFor());
  ASSERT_TRUE(done.WaitFor());
  EXPECT_EQ(doneSerial.load(), 3u);
  EXPECT_FALSE(worker.Take(1));
  EXPECT_FALSE(worker.Take(2));
  const std::optional<PreviewPicture> picture = worker.Take(3);
  ASSERT_TRUE(picture && picture->pixels);
  EXPECT_EQ(picture->pixels->pixels[0], 3);
  EXPECT_FALSE(worker.Take(3)) << "taken once";
  EXPECT_EQ(decoded, (std::vector<unsigned>{1, 3}));
}

TEST(PreviewWorkerWin, APictureFinishedAfterItWasAbandonedIsNotHandedBack) {
  Event started, release, done;
  std::vector<unsigned> told;  // written by the worker thread only, read after `done`
  PreviewWorker worker(
      [&](const PreviewRequest& request, const StopRequest&) {
        started.Set();
        release.WaitFor();  // ignores the stop request, as one JPEG 2000 tile does
        return Marked(request.serial);
      },
      [&](unsigned serial) {
        told.push_back(serial);
        if (serial == 3) done.Set();
      });
  worker.Post({1, "a.jpg", 135, 100});
  ASSERT_TRUE(started.WaitFor());
  worker.Abandon(2);  // the fallback was shown meanwhile
  release.Set();
  worker.Post({3, "c.jpg", 135, 100});  // comes back after whatever became of the first
  ASSERT_TRUE(done.WaitFor());
  EXPECT_FALSE(worker.Take(1));
  EXPECT_EQ(told, (std::vector<unsigned>{3}));
}

TEST(PreviewWorkerWin, TheEndDoesNotWaitForADecodeThatDoesNotStop) {
  Event started, release;
  auto* worker = new PreviewWorker(
      [&](const PreviewRequest& request, const StopRequest&) {
        started.Set();
        release.WaitFor();
        return Marked(request.serial);
      },
      [](unsigned) {});
  worker->Post({1, "a.jpg", 135, 100});
  ASSERT_TRUE(started.WaitFor());
  delete worker;  // returns although the decode is still blocked
  EXPECT_FALSE(release.IsSet());
  release.Set();  // the thread finishes on state that outlived the worker object
}

class MappedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"vistrel-mapped-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    ansiPath_ = std::string(path_.begin(), path_.end());
  }
  void TearDown() override { DeleteFileW(path_.c_str()); }
  void Write(const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::wstring path_;
  std::string ansiPath_;
};

TEST_F(MappedFiles, BytesAreTheFilesAndNobodyCanWriteOrCutThemWhileMapped) {
  const std::vector<std::uint8_t> bytes(70000, 0x5A);
  Write(bytes);
  {
    const MappedFile mapped(ansiPath_, 1 << 20);
    ASSERT_TRUE(mapped.IsOpen());
    ASSERT_EQ(mapped.View().size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), mapped.View().begin()));
    // Another program can read it, but neither write to it nor shorten it.
    HANDLE reader = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(mapped.View()[bytes.size() - 1], 0x5A);
  }
  // A file already open for writing elsewhere is not mapped: it counts as unreadable.
  HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MappedFile(ansiPath_, 1 << 20).IsOpen());
  CloseHandle(writer);

  // Larger than allowed, missing, empty.
  EXPECT_FALSE(MappedFile(ansiPath_, bytes.size() - 1).IsOpen());
  EXPECT_FALSE(MappedFile(ansiPath_ + ".missing", 1 << 20).IsOpen());
  Write({});
  const MappedFile empty(ansiPath_, 1 << 20);
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_TRUE(empty.View().empty());
}

}  // namespace
}  // namespace vistrel
