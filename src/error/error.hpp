/*
 * Gives the library one error value and the Result alias that carries it through std::expected.
 * The constructor that sets a kind is private, so errors are made by the named factories, which
 * fill in the payload belonging to their kind. Fields a kind does not use keep their empty or zero
 * defaults, so an accessor can be called on any error but tells something only for the matching
 * kind. message() builds its text from these same fields.
 */
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>
#include <utility>

#include "types/handle.hpp"

namespace drevanto {

// The one error type of the library. Kinds keep their tag order; the payload depends on the kind.
class DxfError {
 public:
  // The values are written out, so moving a line does not change a tag. A new kind also needs a
  // factory and a case in message(), which otherwise falls back to the bare text.
  enum class Kind : std::uint8_t {
    Io = 0,
    UnsupportedVersion = 1,
    Compression = 2,
    Parse = 3,
    InvalidDxfCode = 4,
    InvalidHandle = 5,
    ObjectNotFound = 6,
    InvalidEntityType = 7,
    ChecksumMismatch = 8,
    InvalidHeader = 9,
    InvalidFormat = 10,
    InvalidSentinel = 11,
    Decompression = 12,
    Decryption = 13,
    Encoding = 14,
    NotImplemented = 15,
    Custom = 16,
  };

  // The description is taken from the code at once, and the code is kept too, so callers can still
  // compare it through io_code().
  static DxfError io(std::error_code ec) { return DxfError(Kind::Io, ec.message(), ec); }
  static DxfError unsupported_version(std::string t) { return DxfError(Kind::UnsupportedVersion, std::move(t)); }
  static DxfError compression(std::string t) { return DxfError(Kind::Compression, std::move(t)); }
  static DxfError parse(std::string t) { return DxfError(Kind::Parse, std::move(t)); }
  // The text stays empty; message() formats the number when asked.
  static DxfError invalid_dxf_code(std::int32_t code) {
    DxfError e(Kind::InvalidDxfCode, {});
    e.code_ = code;
    return e;
  }
  static DxfError invalid_handle(Handle h) {
    DxfError e(Kind::InvalidHandle, {});
    e.handle_ = h;
    return e;
  }
  static DxfError object_not_found(Handle h) {
    DxfError e(Kind::ObjectNotFound, {});
    e.handle_ = h;
    return e;
  }
  static DxfError invalid_entity_type(std::string t) { return DxfError(Kind::InvalidEntityType, std::move(t)); }
  // Both arguments have the same type, so swapping them compiles and only shows as a wrong
  // message. Sums of 31 and 32 read as expected 0x1F, got 0x20.
  static DxfError checksum_mismatch(std::uint32_t expected, std::uint32_t actual) {
    DxfError e(Kind::ChecksumMismatch, {});
    e.expected_ = expected;
    e.actual_ = actual;
    return e;
  }
  static DxfError invalid_header(std::string t) { return DxfError(Kind::InvalidHeader, std::move(t)); }
  static DxfError invalid_format(std::string t) { return DxfError(Kind::InvalidFormat, std::move(t)); }
  static DxfError invalid_sentinel(std::string t) { return DxfError(Kind::InvalidSentinel, std::move(t)); }
  static DxfError decompression(std::string t) { return DxfError(Kind::Decompression, std::move(t)); }
  static DxfError decryption(std::string t) { return DxfError(Kind::Decryption, std::move(t)); }
  static DxfError encoding(std::string t) { return DxfError(Kind::Encoding, std::move(t)); }
  static DxfError not_implemented(std::string t) { return DxfError(Kind::NotImplemented, std::move(t)); }
  static DxfError custom(std::string t) { return DxfError(Kind::Custom, std::move(t)); }

  Kind kind() const { return kind_; }
  // The payload text of the text-carrying kinds (for Io: the system's description).
  const std::string& text() const { return text_; }
  // For kinds other than Io this is a default error_code, which tests as no error.
  std::error_code io_code() const { return io_code_; }
  std::int32_t dxf_code() const { return code_; }
  Handle handle() const { return handle_; }
  std::uint32_t expected() const { return expected_; }
  std::uint32_t actual() const { return actual_; }

  // The display text; never ends with a line feed.
  std::string message() const;

  // Compares every field, so two errors of the same kind are equal only when their payloads match
  // as well.
  friend bool operator==(const DxfError&, const DxfError&) = default;

 private:
  DxfError(Kind k, std::string t, std::error_code ec = {}) : kind_(k), text_(std::move(t)), io_code_(ec) {}

  Kind kind_;
  std::string text_;
  std::error_code io_code_;
  std::int32_t code_ = 0;
  Handle handle_ = 0;
  std::uint32_t expected_ = 0;
  std::uint32_t actual_ = 0;
};

// A function returns either its T or a DxfError; the failing path wraps the error in Unexpected.
template <typename T>
using Result = std::expected<T, DxfError>;

using Unexpected = std::unexpected<DxfError>;

// "0x" followed by upper-case hexadecimal digits without leading zeros.
std::string hex_upper(std::uint64_t v);

}  // namespace drevanto
