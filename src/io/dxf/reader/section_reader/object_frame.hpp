#pragma once
// The frame of an object record (handle, owner, reactors, extension dictionary) for the readers
// that see every pair of their record and keep the rest by subclass.
#include "error/error.hpp"
#include "io/dxf/reader/code_pair.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "objects/object.hpp"

namespace drevanto::io::dxf::reader {

// Fed every pair of one record in order. The first 5 not 0 is the handle; the first 330 outside a
// group and before the first subclass marker is the owner; the reactor and extension-dictionary
// groups are read whole from the stream, and other applications' groups passed over whole. Every
// other pair, 100 included, is left to the reader (`take` gives false).
class ObjectFrameReader {
 public:
  [[nodiscard]] Result<bool> take(SectionReader& sr, const DxfCodePair& p, objects::Object& obj);

 private:
  bool owner_taken_ = false;
  bool in_subclass_ = false;
};

}  // namespace drevanto::io::dxf::reader
