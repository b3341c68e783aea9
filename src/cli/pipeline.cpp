#include "cli/pipeline.hpp"

#include <unordered_set>
#include <utility>
#include <variant>

#include "entities/entity.hpp"
#include "entities/hatch.hpp"
#include "entities/point.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/text_writer/dxf_text_writer.hpp"

namespace drevanto::cli {

Result<read_result::ReadOutcome> read_drawing(std::span<const std::uint8_t> bytes) {
  io::dwg::DwgReader reader(bytes);
  reader.failsafe = true;
  return reader.read();
}

namespace {

void fix_hatch_paths(std::vector<entities::BoundaryPath>& paths) {
  for (auto& path : paths)
    for (auto& edge : path.edges)
      if (auto* arc = std::get_if<entities::EllipticArcEdge>(&edge)) {
        arc->start_angle *= kRadiansToDegrees;
        arc->end_angle *= kRadiansToDegrees;
      }
}

// Listed under model space although its space marker says another block owns it.
bool is_stray(const entities::Entity& e) {
  const auto& c = e.common();
  return c.space_given == 1 && c.space == entities::kSpaceBlock;
}

}  // namespace

std::uint64_t apply_post_read_fixes(document::CadDocument& doc, std::optional<DxfVersion> target) {
  if (target) doc.version = *target;

  for (auto& ptr : doc.entities_mut()) {
    if (ptr == nullptr) continue;
    entities::Entity& e = entities::make_writable(ptr);
    e.common_mut().raw_record.reset();
    switch (e.kind()) {
      case entities::EntityType::Point:
        static_cast<entities::Point&>(e).x_axis_angle *= kRadiansToDegrees;
        break;
      case entities::EntityType::Hatch: {
        auto& hatch = static_cast<entities::Hatch&>(e);
        fix_hatch_paths(hatch.boundary_paths);
        fix_hatch_paths(hatch.mpolygon_paths);
        break;
      }
      default:
        break;
    }
  }

  static constexpr std::pair<std::string_view, std::string_view> kRenames[] = {
      {"BIG5", "ANSI_950"}, {"JOHAB", "ANSI_1361"}, {"KOREAN", "ANSI_949"}, {"GB2312", "ANSI_936"}};
  for (const auto& [from, to] : kRenames)
    if (doc.header.dwgcodepage == from) {
      doc.header.dwgcodepage = std::string(to);
      break;
    }

  tables::BlockRecord* model = doc.block_records.get_mut("*Model_Space");
  if (model == nullptr) return 0;
  std::unordered_set<Handle> strays;
  for (const Handle h : model->entity_handles) {
    const entities::Entity* e = doc.get_entity(h);
    if (e != nullptr && is_stray(*e)) strays.insert(h);
  }
  if (strays.empty()) return 0;
  std::erase_if(model->entity_handles, [&](Handle h) { return strays.contains(h); });
  return strays.size();
}

std::optional<io::dxf::LegacyEncoding> choose_output_encoding(const document::CadDocument& doc) {
  if (doc.version > DxfVersion::AC1018) return std::nullopt;
  return io::dxf::encoding_from_code_page(doc.header.dwgcodepage);
}

FixResult fix_drawing(document::CadDocument& doc, std::optional<DxfVersion> target) {
  FixResult r;
  r.stray_dropped = apply_post_read_fixes(doc, target);
  r.output_encoding = choose_output_encoding(doc);
  return r;
}

PreparedDrawing prepare_drawing(const document::CadDocument& fixed) { return PreparedDrawing{&fixed, std::nullopt}; }

Result<std::string> write_drawing(const PreparedDrawing& prepared, const FixResult& fixes,
                                  io::dxf::writer::DocumentWriteReport* report) {
  const document::CadDocument& doc = prepared.get();
  std::string out;
  io::dxf::writer::DxfTextWriter w(out, fixes.output_encoding);
  w.track_references();
  if (auto r = io::dxf::writer::write_dxf_document(w, doc, doc.version, report); !r) return Unexpected(std::move(r).error());
  // References to kinds of object the output does not hold yet, and stale handles of the
  // source, would leave the file with pointers to nothing.
  w.clear_dangling_references();
  if (report != nullptr) report->left_out_records = w.left_out_records();
  return out;
}

std::uint64_t count_entities(const document::CadDocument& doc) {
  std::uint64_t n = 0;
  for (const auto& e : doc.entities) {
    if (e == nullptr) continue;
    const entities::EntityType kind = e->kind();
    if (kind != entities::EntityType::Block && kind != entities::EntityType::BlockEnd) ++n;
  }
  return n;
}

}  // namespace drevanto::cli
