#pragma once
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

inline std::string polar_stretch_extension_dropped(std::int32_t count) {
  return "BLOCKPOLARSTRETCHACTION extension data (77 = " + std::to_string(count) +
         ") not read; the rest of the record is kept";
}

}  // namespace drevanto::io::dxf::reader::msg
