/*
 * Builds the texts with which the DXF reader reports trouble. Fixed texts are string_view
 * constants over literals, while those carrying a line number, code, name or cause are inline
 * functions that return a new std::string. A name or cause is copied into the result, so a caller
 * may pass a view of a temporary. Nothing here keeps state or decides when a text is used.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error/error.hpp"

// Every message text of the DXF reader, in one place.
namespace drevanto::io::dxf::reader::msg {

inline std::string invalid_utf8_code(std::uint64_t line) {
  return "Invalid UTF-8 in code at line " + std::to_string(line);
}
inline std::string invalid_code(std::uint64_t line, std::string_view text) {
  return "Invalid DXF code at line " + std::to_string(line) + ": '" + std::string(text) + "'";
}
inline std::string eof_after_code(std::int32_t code, std::uint64_t line) {
  return "Unexpected EOF after code " + std::to_string(code) + " at line " + std::to_string(line);
}
inline constexpr std::string_view kInvalidSentinel = "Invalid binary DXF sentinel";
// Starts in lower case, so it can stand behind a prefix as a cause; kStreamEndedEarly has the same
// words as a sentence of its own.
inline constexpr std::string_view kEndedBeforeEof = "drawing stream ended before the EOF marker";
inline constexpr std::string_view kEndedBeforeSectionName = "drawing stream ended before the section name";
inline std::string stream_read_failed(std::string_view e) { return "Error reading drawing stream: " + std::string(e); }
inline constexpr std::string_view kStreamEndedEarly = "Drawing stream ended before the EOF marker";
inline std::string section_name_failed(std::string_view e) { return "Error reading section name: " + std::string(e); }
inline constexpr std::string_view kSectionNameMissing = "Drawing stream ended before the section name";
inline std::string section_failed(std::string_view name, std::string_view e) {
  return "Error reading " + std::string(name) + " section: " + std::string(e);
}
inline constexpr std::string_view kThumbnailSkipped = "THUMBNAILIMAGE section skipped";
inline std::string section_not_read(std::string_view name) {
  return std::string(name) + " section skipped: no reader for it yet";
}

inline std::string entity_not_supported(std::string_view name) {
  return "Entity not supported, read as UnknownEntity: " + std::string(name);
}

inline std::string object_not_supported(std::string_view name) {
  return "Object not supported, read as Unknown: " + std::string(name);
}
inline std::string object_not_read(std::string_view name, std::string_view e) {
  return "Object record " + std::string(name) + " could not be read, kept without its data: " + std::string(e);
}
// A record whose data could not be read but whose pairs are kept (and written back as they are).
inline std::string object_kept_as_pairs(std::string_view name, std::string_view e) {
  return "Object record " + std::string(name) + " could not be read, kept as its pairs: " + std::string(e);
}

// An entity written among the objects whose owner is no dictionary that holds it.
inline std::string entity_among_objects_unheld(std::string_view name, std::uint64_t handle, bool moved) {
  return "Entity " + std::string(name) + " at handle " + hex_upper(handle) +
         " stands among the objects but no dictionary holds it: " +
         (moved ? "moved to model space" : "no model space to move it to, left out of every block");
}

// `handle` is a by-value copy, so the shifting below does not reach the caller.
inline std::string constraint_nodes_missing(std::uint64_t handle, std::size_t stated, std::size_t read) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  // The lowest four bits come off first and each digit goes in at the front: 0x2F gives "F", then
  // "2F". The test stands at the end so that handle 0 still prints one digit, "0".
  do {
    hex.insert(hex.begin(), kDigits[handle & 0xF]);
    handle >>= 4;
  } while (handle != 0);
  return "2D constraint group 0x" + hex + ": " + std::to_string(read) + " of its " + std::to_string(stated) +
         " nodes read, the rest did not follow the node layout";
}

// `stated` is signed and printed as it was read, so a negative count shows up as such. With 5
// stated and 3 held the text says "77 = 5 values holds 3".
inline std::string polar_stretch_list_short(std::int64_t stated, std::size_t held) {
  return "BLOCKPOLARSTRETCHACTION list of 77 = " + std::to_string(stated) + " values holds " + std::to_string(held) +
         "; the record is kept with those";
}

}  // namespace drevanto::io::dxf::reader::msg
