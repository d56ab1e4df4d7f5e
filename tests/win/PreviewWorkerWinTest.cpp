// The preview's worker thread: only the newest request is ever handed back, a stale decode
// learns at once that it may stop, and the end of the program never waits for a decode that
// does not stop. The decodes here are stand-ins controlled by events, so each test waits for
// conditions, never for a time.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "settings/FileByteSource_win.h"
#include "settings/PreviewWorker_win.h"

namespace vistrel {
namespace {

constexpr DWORD kGuard = 10000;  // only a hang reaches this

class Event {
 public:
  Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() { CloseHandle(handle_); }
  void Set() { SetEvent(handle_); }
  void Reset() { ResetEvent(handle_); }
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
  std::mutex lock;
  std::vector<unsigned> decoded, told;  // guarded by lock: more than one thread may decode
  PreviewWorker worker(
      [&](const PreviewRequest& request, const StopRequest& stop) {
        {
          const std::lock_guard<std::mutex> guard(lock);
          decoded.push_back(request.serial);
        }
        if (request.serial == 1) {
          firstStarted.Set();
          while (!stop()) Sleep(0);  // a long decode that keeps asking
          firstStopped.Set();
        }
        return Marked(request.serial);
      },
      [&](unsigned serial) {
        const std::lock_guard<std::mutex> guard(lock);
        told.push_back(serial);
        if (serial == 3) done.Set();
      });
  ASSERT_TRUE(worker.Started());
  worker.Post({1, "a.jpg", 135, 100});
  ASSERT_TRUE(firstStarted.WaitFor());
  // Two selection changes while the first picture is decoded: the first stops, and the third
  // is decoded and handed back (the second only if it was done before the third came).
  worker.Post({2, "b.jpg", 135, 100});
  worker.Post({3, "c.jpg", 135, 100});
  ASSERT_TRUE(firstStopped.WaitFor());
  ASSERT_TRUE(done.WaitFor());
  EXPECT_FALSE(worker.Take(1));
  EXPECT_FALSE(worker.Take(2));
  const std::optional<PreviewPicture> picture = worker.Take(3);
  ASSERT_TRUE(picture && picture->pixels);
  EXPECT_EQ(picture->pixels->pixels[0], 3);
  EXPECT_FALSE(worker.Take(3)) << "taken once";
  const std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(decoded.front(), 1u);
  EXPECT_EQ(told.back(), 3u);
  EXPECT_EQ(std::count(told.begin(), told.end(), 1u), 0) << "the stopped one is never handed back";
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

// Requests in quick succession, as a key held down sends them: the first is begun at once, the
// ones between are never begun, and the last is decoded once no newer one has come. (The
// settling wait here is far beyond the time between the posts.)
TEST(PreviewWorkerWin, RequestsInQuickSuccessionAreBegunOnlyWhenNoNewerOneFollows) {
  Event firstStarted, done;
  std::mutex lock;
  std::vector<unsigned> begun;  // guarded by lock
  PreviewWorker worker(
      [&](const PreviewRequest& request, const StopRequest& stop) {
        {
          const std::lock_guard<std::mutex> guard(lock);
          begun.push_back(request.serial);
        }
        if (request.serial == 1) {
          firstStarted.Set();
          while (!stop()) Sleep(0);
        }
        return Marked(request.serial);
      },
      [&](unsigned serial) {
        if (serial == 5) done.Set();
      },
      {kGuard, 1000});
  worker.Post({1, "a.jpg", 135, 100});
  ASSERT_TRUE(firstStarted.WaitFor());
  for (unsigned serial = 2; serial <= 5; ++serial) worker.Post({serial, "b.jpg", 135, 100});
  ASSERT_TRUE(done.WaitFor());
  const std::optional<PreviewPicture> picture = worker.Take(5);
  ASSERT_TRUE(picture && picture->pixels);
  EXPECT_EQ(picture->pixels->pixels[0], 5);
  const std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(begun, (std::vector<unsigned>{1, 5}));
}

// A read stuck on a share that never answers asks no stop question: the next request goes to
// another thread and comes back at once, again and again, and the end does not wait for it.
TEST(PreviewWorkerWin, AStuckReadHoldsUpOnlyItsOwnRequest) {
  Event stuckStarted, release, done;
  std::atomic<unsigned> doneSerial{0};
  auto* worker = new PreviewWorker(
      [&](const PreviewRequest& request, const StopRequest&) {
        if (request.path == "stuck") {
          stuckStarted.Set();
          release.WaitFor();  // no question asked: a read that does not return
        }
        return Marked(request.serial);
      },
      [&](unsigned serial) {
        doneSerial = serial;
        done.Set();
      });
  worker->Post({1, "stuck", 135, 100});
  ASSERT_TRUE(stuckStarted.WaitFor());
  for (unsigned serial = 2; serial < 6; ++serial) {
    done.Reset();
    worker->Post({serial, "fine", 135, 100});
    ASSERT_TRUE(done.WaitFor()) << "request " << serial << " waited behind the stuck one";
    EXPECT_EQ(doneSerial.load(), serial);
    const std::optional<PreviewPicture> picture = worker->Take(serial);
    ASSERT_TRUE(picture && picture->pixels);
    EXPECT_EQ(picture->pixels->pixels[0], serial);
  }
  // Stuck twice: each holds up its own request only.
  worker->Post({6, "stuck", 135, 100});
  done.Reset();
  worker->Post({7, "fine", 135, 100});
  ASSERT_TRUE(done.WaitFor());
  EXPECT_EQ(doneSerial.load(), 7u);
  delete worker;  // returns although two reads are still stuck
  EXPECT_FALSE(release.IsSet());
  release.Set();  // the threads finish on state that outlived the worker object
}

class FileSources : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"vistrel-source-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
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

// Reads name their offset and stop at the end; other programs may read, write, cut and delete
// the file meanwhile, and a file they hold open for writing is read all the same.
TEST_F(FileSources, ReadsAtAnyOffsetWhileOthersKeepEveryRight) {
  std::vector<std::uint8_t> bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  Write(bytes);
  HANDLE writer = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FileByteSource source(ansiPath_, 1 << 20);
  ASSERT_TRUE(source.IsOpen());
  CloseHandle(writer);
  EXPECT_EQ(source.Size(), bytes.size());
  std::vector<std::uint8_t> part(1000);
  for (const std::uint64_t at : {std::uint64_t{0}, std::uint64_t{65000}, std::uint64_t{1}}) {
    ASSERT_EQ(source.ReadAt(at, part), std::optional<std::size_t>(part.size())) << at;
    EXPECT_TRUE(std::equal(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) << at;
  }
  EXPECT_EQ(source.ReadAt(69500, part), std::optional<std::size_t>(500)) << "the end";
  EXPECT_EQ(source.ReadAt(70000, part), std::optional<std::size_t>(0)) << "past the end";

  HANDLE other = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << "writing stays possible";
  LARGE_INTEGER half{};
  half.QuadPart = 35000;
  EXPECT_TRUE(SetFilePointerEx(other, half, nullptr, FILE_BEGIN) && SetEndOfFile(other)) << "cutting stays possible";
  CloseHandle(other);
  EXPECT_EQ(source.ReadAt(34500, part), std::optional<std::size_t>(500)) << "a file cut short reads short";
  EXPECT_TRUE(DeleteFileW(path_.c_str())) << "deleting stays possible";
}

TEST_F(FileSources, TooLargeMissingAndEmptyFiles) {
  Write(std::vector<std::uint8_t>(100, 1));
  EXPECT_FALSE(FileByteSource(ansiPath_, 99).IsOpen());
  EXPECT_TRUE(FileByteSource(ansiPath_, 100).IsOpen());
  EXPECT_FALSE(FileByteSource(ansiPath_ + ".missing", 1 << 20).IsOpen());
  EXPECT_FALSE(FileByteSource("", 1 << 20).IsOpen());
  EXPECT_EQ(ReadSmallFile(ansiPath_, 100), std::optional<std::string>(std::string(100, '\1')));
  EXPECT_FALSE(ReadSmallFile(ansiPath_, 99));
  Write({});
  FileByteSource empty(ansiPath_, 1 << 20);
  EXPECT_TRUE(empty.IsOpen());
  EXPECT_EQ(empty.Size(), 0u);
  EXPECT_EQ(ReadSmallFile(ansiPath_, 100), std::optional<std::string>(""));
}

}  // namespace
}  // namespace vistrel
