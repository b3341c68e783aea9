#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"
#include "types/dxf_version.hpp"
#include "types/handle.hpp"

namespace drevanto::document {
class CadDocument;
}

namespace drevanto::io::dxf::writer {

// The state of one DXF write, shared by every section and record writer. Built once before the
// HEADER section; afterwards only the invented-handle counter, the viewport ids, the ACDS records
// and the paper-space flag change. The maps and the set are never iterated for output.
struct DxfSectionWriter {
  DxfSectionWriter(DxfTextWriter& text_writer, DxfVersion target) : w(text_writer), version(target) {}

  DxfTextWriter& w;
  // A release-12 target is held as AC1012; Unknown fails every gate.
  DxfVersion version;

  // Next handle given to a sub-record that has none; grows by one per use.
  Handle next_invented_handle = 0;
  // Written as $HANDSEED; covers every invented handle.
  Handle handle_seed = 0;
  // The handle reserved for the APPID record "TALVERIN_LOFT_REFERENCES" the document lacks.
  std::optional<Handle> loft_references_request;

  // Handles the output defines; an empty set admits every handle.
  std::unordered_set<Handle> written_handles;
  std::unordered_map<Handle, std::int16_t> viewport_ids;
  std::unordered_map<Handle, std::string> text_style_names;
  std::unordered_map<Handle, std::string> block_record_names;
  // (entity handle, SAB bytes) in the order the ACIS-carrying entities were written.
  std::vector<std::pair<Handle, std::vector<std::uint8_t>>> acds_records;

  Handle bylayer_linetype = 0;
  Handle byblock_linetype = 0;
  Handle model_space_record = 0;
  Handle root_dictionary = 0;
  Handle default_plot_style = 0;
  // Entities left out because their kind has no DXF record layout here yet, by kind number.
  std::unordered_map<std::uint16_t, std::uint64_t> unwritten_entities;
  // Entities left out because a value of theirs does not fit its group (a list too long for its
  // 16-bit count): handle, kind number and why, in writing order.
  struct LeftOutEntity {
    Handle handle = 0;
    std::uint16_t kind = 0;
    std::string reason;
  };
  std::vector<LeftOutEntity> left_out_entities;
  // 1 while a paper-space entity list is written.
  std::uint8_t paper_space = 0;

  bool at_least(DxfVersion v) const { return version != DxfVersion::Unknown && version >= v; }
  // True when the output holds the handle (or no set was built).
  bool admits(Handle h) const { return written_handles.empty() || written_handles.contains(h); }
  Handle take_invented_handle() { return next_invented_handle++; }
};

}  // namespace drevanto::io::dxf::writer
