#pragma once
// Status and Result<T>: how a failure crosses a component boundary.
//
// A Status is a code from a short list plus the system's own message for people. It is cheap when
// all is well and marked [[nodiscard]], so a dropped failure is a compiler warning; dropping one on
// purpose is spelled IgnoreOnPurpose() with a comment saying why.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orv {

enum class Code : std::uint8_t {
  kOk = 0,
  kNotFound,   // a table, record, file, key or setting that is not there
  kInvalid,    // input that does not have the required form
  kRefused,    // a request that is not allowed (path outside the base folder, bad name, no right)
  kBusy,       // a lock or an exclusive open that another holder has
  kIo,         // the operating system or a library failed to read or write
  kCorrupt,    // stored data that cannot be understood
  kCancelled,  // stopped on request
  kNotYet,     // a feature that has not been built yet
};

const char* CodeName(Code code) noexcept;

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Code code, std::string message, int sys_errno = 0)
      : code_(code), sys_errno_(sys_errno), message_(std::move(message)) {}

  static Status Ok() { return Status(); }
  static Status NotFound(std::string msg) { return {Code::kNotFound, std::move(msg)}; }
  static Status Invalid(std::string msg) { return {Code::kInvalid, std::move(msg)}; }
  static Status Refused(std::string msg) { return {Code::kRefused, std::move(msg)}; }
  static Status Busy(std::string msg) { return {Code::kBusy, std::move(msg)}; }
  static Status Io(std::string msg, int sys_errno = 0) {
    return {Code::kIo, std::move(msg), sys_errno};
  }
  static Status Corrupt(std::string msg) { return {Code::kCorrupt, std::move(msg)}; }
  static Status Cancelled(std::string msg) { return {Code::kCancelled, std::move(msg)}; }
  static Status NotYet(std::string msg) { return {Code::kNotYet, std::move(msg)}; }

  bool ok() const noexcept { return code_ == Code::kOk; }
  Code code() const noexcept { return code_; }
  int sys_errno() const noexcept { return sys_errno_; }
  const std::string& message() const noexcept { return message_; }
  // "<code name>: <message>", for logs and test failures.
  std::string ToString() const;

  // A deliberate drop; grep-able and reviewed. Write the reason in a comment on the same line.
  void IgnoreOnPurpose() const noexcept {}

 private:
  Code code_ = Code::kOk;
  int sys_errno_ = 0;
  std::string message_;
};

// A value or the Status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}         // NOLINT: implicit on purpose
  Result(Status status) : status_(std::move(status)) {  // NOLINT: implicit on purpose
    if (status_.ok()) status_ = Status(Code::kInvalid, "a result was built from a success status");
  }

  bool ok() const noexcept { return value_.has_value(); }
  const Status& status() const noexcept { return status_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }

 private:
  std::optional<T> value_;
  Status status_;  // Ok when a value is held
};

inline const char* CodeName(Code code) noexcept {
  switch (code) {
    case Code::kOk:
      return "ok";
    case Code::kNotFound:
      return "not found";
    case Code::kInvalid:
      return "invalid";
    case Code::kRefused:
      return "refused";
    case Code::kBusy:
      return "busy";
    case Code::kIo:
      return "i/o error";
    case Code::kCorrupt:
      return "corrupt";
    case Code::kCancelled:
      return "cancelled";
    case Code::kNotYet:
      return "not yet";
  }
  return "unknown";
}

inline std::string Status::ToString() const {
  if (ok()) return "ok";
  return std::string(CodeName(code_)) + ": " + message_;
}

// Propagate a failed Status from an expression.
#define ORV_RETURN_IF_ERROR(expr)              \
  do {                                         \
    ::orv::Status orv_status_ = (expr);        \
    if (!orv_status_.ok()) return orv_status_; \
  } while (false)

}  // namespace orv
