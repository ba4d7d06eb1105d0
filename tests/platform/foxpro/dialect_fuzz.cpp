// Fuzz entry point of the dialect: tokenizer, parser, translator and SQLite run, on one small
// folder of tables. Built as a replay program (the default, with g++): it runs every file of the
// folders and files named on its command line, so the corpus in tests/fixtures/fuzz/foxpro runs in
// every build. With clang, build with -DORV_LIBFUZZER -fsanitize=fuzzer to fuzz for real.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foxpro/command_server.h"

namespace {

namespace fs = std::filesystem;

fs::path FuzzDir() {
  return fs::temp_directory_path() / ("foxpro_fuzz_" + std::to_string(::getpid()));
}

// One folder with one table, made on first use and kept for the whole run.
orv::foxpro::CommandServer& Server() {
  static std::unique_ptr<orv::foxpro::CommandServer> server = [] {
    const fs::path dir = FuzzDir();
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "statistics.db").c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS t (A TEXT DEFAULT '', N INTEGER DEFAULT 0, "
                 "_DELETED INTEGER NOT NULL DEFAULT 0);"
                 "INSERT INTO t (A, N) VALUES ('abc', 1), ('', 2), ('x y', 3);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto s = std::make_unique<orv::foxpro::CommandServer>(
        orv::foxpro::ServerOptions{.base_folder = dir.string()});
    if (!s->SetDefault(dir.string()).ok()) std::abort();
    return s;
  }();
  return *server;
}

void Cleanup() {
  std::error_code ec;
  fs::remove_all(FuzzDir(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orv::foxpro::CommandServer& server = Server();
  const orv::foxpro::Params params = {{"p", orv::foxpro::Value::Text("x\" or 1=1")},
                                      {"n", orv::foxpro::Value::Integer(3)}};
  // Every outcome is fine except a crash, a hang or a sanitizer report.
  server.Execute(text, params).status().IgnoreOnPurpose();       // errors are expected results here
  server.Evaluate(text, params).status().IgnoreOnPurpose();      // likewise
  server.QueryToLines(text, params).status().IgnoreOnPurpose();  // likewise
  server.RunCommand("close all").status().IgnoreOnPurpose();     // back to a known state
  server.RunCommand("clear memory").status().IgnoreOnPurpose();  // likewise
  return 0;
}

#ifndef ORV_LIBFUZZER
int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<fs::path> inputs;
    if (fs::is_directory(argv[i])) {
      for (const auto& entry : fs::directory_iterator(argv[i]))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(argv[i]);
    }
    for (const fs::path& p : inputs) {
      std::ifstream in(p, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++files;
    }
  }
  Cleanup();
  std::printf("%d passed, 0 failed\n", files);
  return files > 0 ? 0 : 1;
}
#endif
