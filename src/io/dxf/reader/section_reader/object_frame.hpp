#pragma once
// The frame of an object record (handle, owner, reactors, extension dictionary) for the readers
// that see every pair of their record and keep the rest by subclass.
#include <cstdint>
#include <optional>
#include <string_view>

#include "error/error.hpp"
#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "objects/object.hpp"

namespace drevanto::io::dxf::reader {

// Fed every pair of one record in order. The first 5 not 0 is the handle; the first 330 outside a
// group and before the first subclass marker that reads as a handle is the owner; the reactor and extension-dictionary
// groups are read whole from the stream, and other applications' groups passed over whole. Every
// other pair, 100 included, is left to the reader (`take` gives false).
class ObjectFrameReader {
 public:
  // How the handle and owner texts read: trimmed first, or exactly as written (a blank makes the
  // text no handle, as the style and dictionary records have always read theirs).
  enum class HandleText : std::uint8_t { Trimmed, Exact };

  ObjectFrameReader() = default;
  explicit ObjectFrameReader(HandleText text) : text_(text) {}

  [[nodiscard]] Result<bool> take(SectionReader& sr, const DxfCodePair& p, objects::Object& obj);

 private:
  [[nodiscard]] std::optional<Handle> handle_of(std::string_view text) const;

  HandleText text_ = HandleText::Trimmed;
  bool owner_taken_ = false;
  bool in_subclass_ = false;
};

}  // namespace drevanto::io::dxf::reader
