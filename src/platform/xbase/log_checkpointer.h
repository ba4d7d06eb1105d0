#pragma once
// Copies a database's write-ahead log back into its file on a thread of its own, and closes the
// database there, so that the thread that committed goes on at once.
//
// SQLite copies the log into the file inside the commit that makes it long (1,000 pages, its
// automatic checkpoint), and the last connection's close copies the rest and removes the log.
// A merge's save writes some 100 MiB into the log: the copy, its syncs and the removal of the
// log took a quarter of a second of the merge's end. A database opened with a checkpointer
// (DatabaseOptions::checkpointer) hands the copy to it at the same point instead: a passive
// checkpoint on a connection of the helper's own, which runs beside the committing connection's
// next statements and beside every reader, as SQLite's own does. What is durable when does not
// change: a commit is durable once the log is synced, before any copy, and a copy that fails or
// never runs (the process killed) leaves the records in the log, where every reader and the next
// open find them.
//
// Jobs run in the order handed over, one at a time. The destructor waits for all of them, so a
// process that ends normally leaves no log behind; the owner keeps the checkpointer for as long
// as the program runs (the merge's table set).

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orv::xbase {

class Database;

class LogCheckpointer {
 public:
  LogCheckpointer() = default;
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // Copies the log of `file` into the file (opened through the SQLite file layer `vfs`, empty:
  // the default) on the helper thread. A copy of the same file already waiting is not asked
  // twice. Failures are dropped: the log keeps the records, the next copy or the close retries.
  // `done` (optional) runs on the helper thread once the copy ran, or failed.
  void Checkpoint(const std::filesystem::path& file, const std::string& vfs,
                  std::function<void()> done = nullptr);
  // Closes `db` on the helper thread after the jobs before it: its close copies what is left of
  // the log and removes it when no other connection has the file open. The caller closes the
  // tables opened on it first and no longer uses it.
  void Close(std::unique_ptr<Database> db);
  // Waits until every job handed over is done.
  void Wait();

  // How many copies ran in this process (for tests).
  static int CheckpointsRun() noexcept;

 private:
  void Post(std::function<void()> job);
  void Loop();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  std::deque<std::filesystem::path> waiting_copies_;  // files whose copy is queued, not begun
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orv::xbase
