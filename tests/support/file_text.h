#pragma once
// Whole-file reads and writes for tests that set up or check files on disk.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

// The bytes of `path`; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes `text` as the whole of `path`, making the folders above it first.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Adds `text` at the end of `path` (made when missing).
inline void AppendFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

}  // namespace orv::test
