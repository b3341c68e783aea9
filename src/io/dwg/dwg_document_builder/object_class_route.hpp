#pragma once
// Non-graphical records decoded by the name of their class: a chain of readers tried in a fixed
// order, ending with a raw copy under the class name so that no record is lost.
#include <cstdint>
#include <string>
#include <string_view>

#include "io/dwg/dwg_document_builder/build_state.hpp"

namespace drevanto::io::dwg {

struct ClassObjectInput {
  const DecodeContext& ctx;
  DwgMergedReader& stream;
  const DwgObjectCommonData& common;
  Handle handle = 0;
  std::uint16_t raw_type = 0;
  std::string_view dxf_name;        // as the class list spells it
  std::string upper_name;           // upper-cased
  std::string_view defining_name;   // the class list's, empty when it has none
  DecodedChunk& chunk;
  // The class list's own names, which a record keeps by a count: null when the list has none.
  const SharedName* listed_dxf_name = nullptr;
  const SharedName* listed_defining_name = nullptr;

  SharedName shared_dxf_name() const {
    return listed_dxf_name != nullptr ? *listed_dxf_name : SharedName(dxf_name);
  }
  // The record name upper-cased, shared with the class list when the list spells it so.
  SharedName upper_shared_name() const {
    return listed_dxf_name != nullptr && *listed_dxf_name == upper_name ? *listed_dxf_name : SharedName(upper_name);
  }
  SharedName shared_defining_name() const {
    return listed_defining_name != nullptr ? *listed_defining_name : SharedName(defining_name);
  }
};

// The class's DXF record name, or "DWG_OBJ_{}" with the number as a signed 16-bit value.
SharedName class_name_for_number(const ClassMaps& classes, std::uint16_t raw_type);

// Decodes a class-based object record (positioned after its common data) into the chunk. Records
// no reader takes are kept raw; a stream fault leaves nothing in the chunk.
void decode_class_object(const DecodeContext& ctx, Handle handle, std::uint16_t raw_type, std::int16_t type_code,
                         DwgMergedReader& stream, DecodedChunk& chunk, const DwgObjectCommonData& common);

}  // namespace drevanto::io::dwg
