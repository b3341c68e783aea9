#include "io/dxf/writer/section_writer/blocks_section.hpp"

#include "document/cad_document.hpp"
#include "io/dxf/writer/section_writer/entities_section.hpp"

namespace drevanto::io::dxf::writer {
namespace {

// The flag bits of a BLOCK record: anonymous, has attributes, xref, overlay, xref dependent.
constexpr std::int16_t kBlockFlagMask = 0x1F;

// "*Paper_Space" itself (any letter case): its entities belong to the ENTITIES section.
bool is_first_paper_space(const tables::BlockRecord& r) { return r.name.size() == 12 && r.is_paper_space(); }

WriteResult write_block_begin(DxfSectionWriter& s, const tables::BlockRecord& r, bool model, bool paper) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "BLOCK"));
  DXF_TRY(w.write_handle(5, r.block_entity_handle));
  DXF_TRY(w.write_handle(330, r.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  DXF_TRY(w.write_string(100, "AcDbBlockBegin"));
  DXF_TRY(w.write_string(2, r.name));
  std::int16_t flags = static_cast<std::int16_t>(r.flags & kBlockFlagMask);
  // A "*" name is anonymous whatever its stored flag, unless it names a layout.
  if (!r.name.empty() && r.name.front() == '*' && !model && !paper) flags |= 1;
  DXF_TRY(w.write_i16(70, flags));
  DXF_TRY(w.write_point3(10, r.base_point));
  DXF_TRY(w.write_string(3, r.name));
  DXF_TRY(w.write_string(1, r.xref_path));
  if (!r.description.empty()) DXF_TRY(w.write_string(4, r.description));
  return {};
}

WriteResult write_block_end(DxfSectionWriter& s, const tables::BlockRecord& r, bool paper) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "ENDBLK"));
  DXF_TRY(w.write_handle(5, r.block_end_handle));
  DXF_TRY(w.write_handle(330, r.handle));
  DXF_TRY(w.write_string(100, "AcDbEntity"));
  if (paper) DXF_TRY(w.write_i16(67, 1));
  DXF_TRY(w.write_string(8, "0"));
  return w.write_string(100, "AcDbBlockEnd");
}

}  // namespace

WriteResult write_blocks_section(DxfSectionWriter& s, const document::CadDocument& doc) {
  DXF_TRY(s.w.write_string(0, "SECTION"));
  DXF_TRY(s.w.write_string(2, "BLOCKS"));
  for (const auto& [key, record] : doc.block_records) {
    const bool model = record.is_model_space();
    const bool paper = record.is_paper_space();
    DXF_TRY(write_block_begin(s, record, model, paper));
    if (!model && !is_first_paper_space(record)) {
      const std::uint8_t saved = s.paper_space;
      if (paper) s.paper_space = 1;
      auto written = write_entity_list(s, doc, record.entity_handles, record.handle);
      s.paper_space = saved;
      DXF_TRY(std::move(written));
    }
    DXF_TRY(write_block_end(s, record, paper));
  }
  return s.w.write_string(0, "ENDSEC");
}

}  // namespace drevanto::io::dxf::writer
