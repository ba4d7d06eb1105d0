#pragma once
// Where an object writes the answer of a web request: a content type and binary bytes. The web
// host gives each request its own sink; the command-line caller writes to standard output.

#include <ostream>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::objects {

class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  virtual void SetContentType(std::string_view content_type) = 0;
  // Appends bytes to the answer. Io when they cannot be written.
  virtual Status BinaryWrite(std::string_view bytes) = 0;
};

// A sink that keeps what it was given (tests, and hosts that send the answer whole).
class BufferSink final : public ResponseSink {
 public:
  void SetContentType(std::string_view content_type) override {
    content_type_ = std::string(content_type);
  }
  Status BinaryWrite(std::string_view bytes) override {
    bytes_.append(bytes);
    ++writes_;
    return Status::Ok();
  }
  const std::string& content_type() const { return content_type_; }
  const std::string& bytes() const { return bytes_; }
  // Whether anything was written at all.
  bool written() const { return writes_ > 0; }

 private:
  std::string content_type_;
  std::string bytes_;
  int writes_ = 0;
};

// A sink that writes the bytes to a stream as they come (the command-line caller: standard
// output); the content type is not written.
class StreamSink final : public ResponseSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void SetContentType(std::string_view content_type) override {
    content_type_ = std::string(content_type);
  }
  Status BinaryWrite(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    return out_ ? Status::Ok() : Status::Io("the answer could not be written");
  }
  const std::string& content_type() const { return content_type_; }

 private:
  std::ostream& out_;
  std::string content_type_;
};

}  // namespace orv::objects
