/*
 * Writes a solid history record and its nodes as DXF groups, with the values in a fixed order
 * because many codes repeat and only position tells them apart. A node goes through a visitor that
 * picks the layout from the type of data the node holds, while its kind settles the finer choices
 * such as markers and value counts. Node layouts start with a shared part (evaluation data,
 * transform, colour, material), to which most add a primitive marker. Curves used by sweeps, lofts
 * and revolves go through one slot writer, which puts out either modeler text or encoded binary.
 * Handles are checked against the output before they are written.
 */
#include "io/dxf/writer/section_writer/solid_history_objects.hpp"

#include "io/dwg/embedded_entity/embedded_entity.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <variant>

#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "io/dxf/writer/section_writer/dynamic_block_objects.hpp"
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"

namespace drevanto::io::dxf::writer {

namespace {

namespace obj = objects;
using obj::SolidHistoryNodeKind;

// 180 divided by pi, the factor from radians to degrees.
constexpr double kShRadToDeg = 57.29577951308232;
// Bytes per 310 group. As hex text, 127 bytes make 254 digits, which stays under the traditional
// 255-character limit of a DXF string.
constexpr std::size_t kShBinaryChunk = 127;
// Stored row by row, written column by column.
constexpr std::array<std::size_t, 16> kShColumnOrder = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// Clamps rather than wraps, so a list too long for a 32-bit count can't come out as a negative or
// small number.
std::int32_t sh_count(std::size_t n) {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// Keeps the output free of references to objects that are not written: a handle the section writer
// does not admit becomes the null handle.
Handle sh_resolved(const DxfSectionWriter& s, Handle h) { return h != kNoHandle && s.admits(h) ? h : kNoHandle; }

// The three coordinates follow the DXF habit of codes ten apart: a point on 10 uses 10, 20 and 30,
// one on 11 uses 11, 21 and 31.
WriteResult write_sh_point(DxfTextWriter& w, std::int32_t code, const Vector3& p) {
  DXF_TRY(w.write_double(code, p.x));
  DXF_TRY(w.write_double(code + 10, p.y));
  return w.write_double(code + 20, p.z);
}

// All sixteen values share one code, so a reader can tell them apart by order alone. This differs
// from the node's own transform, where the code goes up with each value.
WriteResult write_sh_matrix(DxfTextWriter& w, std::int32_t code, const std::array<double, 16>& m) {
  for (const std::size_t i : kShColumnOrder) DXF_TRY(w.write_double(code, m[i]));
  return {};
}

// Opens each node layout. The evaluation data must come first, since the AcDbShHistoryNode marker
// starts a new subclass and the codes 90 to 92 after it belong to that subclass.
WriteResult write_sh_history_node_part(DxfSectionWriter& s, const obj::SolidHistoryNodeBase& b) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_eval_expr(w, b.saved_eval()));
  DXF_TRY(w.write_string(100, "AcDbShHistoryNode"));
  DXF_TRY(w.write_i32(90, b.number_90));
  DXF_TRY(w.write_i32(91, b.number_91));
  // Codes 40 to 55 in column order; the last six are written in degrees.
  std::int32_t code = 40;
  // The degree factor hangs on the code, not on the meaning of the element. Codes 50 to 55 take
  // the stored elements 10, 14, 3, 7, 11 and 15, so an identity transform gives 1 on code 40 but
  // about 57.2958 on codes 50 and 55. DXF treats 50 to 58 as angle codes.
  for (const std::size_t i : kShColumnOrder) {
    DXF_TRY(w.write_double(code, code >= 50 ? b.transform[i] * kShRadToDeg : b.transform[i]));
    ++code;
  }
  // The indexed colour is written in either case, so a reader without true colour support still
  // gets a near match; 420 is added just for a true colour.
  DXF_TRY(w.write_i16(62, b.color.approximate_index()));
  if (b.color.is_true_color()) DXF_TRY(w.write_i32(420, static_cast<std::int32_t>(b.color.true_color_value())));
  DXF_TRY(w.write_i32(92, b.number_92));
  return w.write_handle(347, sh_resolved(s, b.material));
}

// Adds the primitive level between the node part and the concrete marker. Booleans, fillets and
// chamfers don't use it: they call the node part directly and go straight to their own marker.
WriteResult write_sh_primitive_head(DxfSectionWriter& s, const obj::SolidHistoryNodeBase& b, std::string_view marker) {
  DXF_TRY(write_sh_history_node_part(s, b));
  DXF_TRY(s.w.write_string(100, "AcDbShPrimitive"));
  return s.w.write_string(100, marker);
}

// One data type serves several solids, so the kind chooses the marker and how many entries of
// `values` count. A box writes three reals on 40, 41 and 42, a sphere one on 40. A kind that is
// not listed returns before anything is written, so no half-finished node is left behind.
WriteResult write_sh_primitive(DxfSectionWriter& s, const obj::SolidHistoryNode& n, const obj::ShPrimitive& p) {
  DxfTextWriter& w = s.w;
  std::string_view marker;
  std::size_t values = 0;
  switch (n.kind) {
    case SolidHistoryNodeKind::Box: marker = "AcDbShBox", values = 3; break;
    case SolidHistoryNodeKind::Wedge: marker = "AcDbShWedge", values = 3; break;
    case SolidHistoryNodeKind::Sphere: marker = "AcDbShSphere", values = 1; break;
    // A cone is laid out as a cylinder with the same four reals; its own marker follows them
    // below.
    case SolidHistoryNodeKind::Cylinder:
    case SolidHistoryNodeKind::Cone: marker = "AcDbShCylinder", values = 4; break;
    case SolidHistoryNodeKind::Pyramid: marker = "AcDbShPyramid"; break;
    case SolidHistoryNodeKind::Torus: marker = "AcDbShTorus", values = 2; break;
    default: return {};
  }
  DXF_TRY(write_sh_primitive_head(s, n.base, marker));
  DXF_TRY(w.write_i32(90, p.number_90));
  DXF_TRY(w.write_i32(91, p.number_91));
  // The pyramid can't use the common loop because its integer on 92 sits between the first and
  // second real. That is why `values` stays 0 for it above.
  if (n.kind == SolidHistoryNodeKind::Pyramid) {
    DXF_TRY(w.write_double(40, p.values[0]));
    DXF_TRY(w.write_i32(92, p.number_92));
    DXF_TRY(w.write_double(41, p.values[1]));
    return w.write_double(42, p.values[2]);
  }
  for (std::size_t i = 0; i < values; ++i) DXF_TRY(w.write_double(40 + static_cast<std::int32_t>(i), p.values[i]));
  if (n.kind == SolidHistoryNodeKind::Cone) DXF_TRY(w.write_string(100, "AcDbShCone"));
  return {};
}

// Sweeps and extrusions share this layout and differ in the closing marker alone: a kind other
// than Sweep is closed as an extrusion.
WriteResult write_sh_sweep_base(DxfSectionWriter& s, const obj::SolidHistoryNode& n, const obj::ShSweepBase& b) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_sh_primitive_head(s, n.base, "AcDbShSweepBase"));
  DXF_TRY(w.write_i32(90, b.number_90));
  DXF_TRY(w.write_i32(91, b.number_91));
  DXF_TRY(write_sh_point(w, 10, b.vector_10));
  // Both curve slots put their bit count on 90, the code already used for the number above, so
  // these groups must directly follow their 92 or 93.
  DXF_TRY(write_history_embedded_entity(s, 92, 90, b.entity_92));
  DXF_TRY(write_history_embedded_entity(s, 93, 90, b.entity_93));
  DXF_TRY(w.write_double(42, b.value_42));
  DXF_TRY(w.write_double(43, b.value_43));
  DXF_TRY(w.write_double(44, b.value_44));
  DXF_TRY(w.write_double(45, b.value_45));
  DXF_TRY(w.write_double(48, b.value_48));
  DXF_TRY(w.write_double(49, b.value_49));
  DXF_TRY(write_sh_matrix(w, 46, b.matrix_46));
  DXF_TRY(write_sh_matrix(w, 47, b.matrix_47));
  DXF_TRY(w.write_bool(290, b.flag_290));
  DXF_TRY(w.write_i16(70, b.byte_70));
  DXF_TRY(w.write_i16(71, b.byte_71));
  DXF_TRY(w.write_bool(292, b.flag_292));
  DXF_TRY(w.write_bool(293, b.flag_293));
  DXF_TRY(w.write_bool(294, b.flag_294));
  DXF_TRY(w.write_bool(295, b.flag_295));
  DXF_TRY(w.write_bool(296, b.flag_296));
  DXF_TRY(write_sh_point(w, 11, b.vector_2));
  return w.write_string(100, n.kind == SolidHistoryNodeKind::Sweep ? "AcDbShSweep" : "AcDbShExtrusion");
}

// Each of the two curve lists is preceded by its count, which is written even when the list is
// empty. The single path slot comes after them.
WriteResult write_sh_loft(DxfSectionWriter& s, const obj::SolidHistoryNode& n, const obj::ShLoft& l) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_sh_primitive_head(s, n.base, "AcDbShLoft"));
  DXF_TRY(w.write_i32(90, n.base.number_90));
  DXF_TRY(w.write_i32(91, n.base.number_91));
  DXF_TRY(w.write_i32(92, sh_count(l.entities_92.size())));
  for (const auto& e : l.entities_92) DXF_TRY(write_history_embedded_entity(s, 93, 94, *e));
  DXF_TRY(w.write_i32(95, sh_count(l.entities_95.size())));
  for (const auto& e : l.entities_95) DXF_TRY(write_history_embedded_entity(s, 96, 97, *e));
  // Loft options, when the node carries them, give the four reals and may give the path.
  std::array<double, 4> reals = {l.value_41, l.value_42, l.value_43, l.value_44};
  // Points at the stored optional so that no curve is copied. It moves to the options' path just
  // when that is set; options without a path leave the node's own curve in place.
  const std::optional<entities::EmbeddedEntity>* path = &l.entity_98;
  if (l.loft_options) {
    const obj::LoftOptions& o = *l.loft_options;
    reals = {o.start_draft_angle, o.end_draft_angle, o.start_draft_magnitude, o.end_draft_magnitude};
    if (o.path) path = &o.path;
  }
  DXF_TRY(write_history_embedded_entity(s, 98, 99, *path));
  DXF_TRY(w.write_i16(70, static_cast<std::int16_t>(l.closing_number)));
  for (std::size_t i = 0; i < reals.size(); ++i) DXF_TRY(w.write_double(41 + static_cast<std::int32_t>(i), reals[i]));
  // The flags take consecutive codes from 290, so their order in the array fixes which code each
  // one gets.
  std::int32_t code = 290;
  for (const bool f : l.flags_290) DXF_TRY(w.write_bool(code++, f));
  return {};
}

// The curve slot sits between the reals on 41 and 43; the reals on either side of it must not be
// grouped together.
WriteResult write_sh_revolve(DxfSectionWriter& s, const obj::SolidHistoryNode& n, const obj::ShRevolve& v) {
  DxfTextWriter& w = s.w;
  DXF_TRY(write_sh_primitive_head(s, n.base, "AcDbShRevolve"));
  DXF_TRY(w.write_i32(90, v.number_90));
  DXF_TRY(w.write_i32(91, v.number_91));
  DXF_TRY(write_sh_point(w, 10, v.point_10));
  DXF_TRY(write_sh_point(w, 11, v.vector_11));
  DXF_TRY(w.write_double(40, v.value_40));
  DXF_TRY(w.write_double(41, v.value_41));
  DXF_TRY(write_history_embedded_entity(s, 92, 90, v.entity_92));
  DXF_TRY(w.write_double(43, v.value_43));
  DXF_TRY(w.write_double(44, v.value_44));
  DXF_TRY(w.write_double(45, v.value_45));
  DXF_TRY(w.write_double(46, v.value_46));
  DXF_TRY(w.write_bool(290, v.flag_290));
  return w.write_bool(291, v.flag_291);
}

// Visitor over the node's data. It keeps references to the writer and the node, so it must not
// outlive the visit. An empty alternative writes nothing, and a new alternative in the variant
// needs an overload here before the visit compiles.
struct ShNodeWriter {
  DxfSectionWriter& s;
  const obj::SolidHistoryNode& n;

  WriteResult operator()(const std::monostate&) const { return {}; }
  WriteResult operator()(const obj::ShPrimitive& p) const { return write_sh_primitive(s, n, p); }
  WriteResult operator()(const obj::ShBoolean& b) const {
    DxfTextWriter& w = s.w;
    DXF_TRY(write_sh_history_node_part(s, n.base));
    DXF_TRY(w.write_string(100, "AcDbShBoolean"));
    DXF_TRY(w.write_i32(90, b.number_90));
    DXF_TRY(w.write_i32(91, b.number_91));
    DXF_TRY(w.write_byte(280, b.byte_280));
    DXF_TRY(w.write_i32(92, b.number_92));
    return w.write_i32(93, b.number_93);
  }
  WriteResult operator()(const obj::ShBrep& b) const {
    DxfTextWriter& w = s.w;
    DXF_TRY(write_sh_primitive_head(s, n.base, "AcDbShBrep"));
    DXF_TRY(w.write_i32(90, n.base.number_90));
    DXF_TRY(w.write_i32(91, n.base.number_91));
    // The 70 group with value 1 comes right before the modeler text, as it does for modeler curves
    // in the slot writer.
    DXF_TRY(w.write_i16(70, 1));
    return write_object_acis_text(s, b.modeler);
  }
  WriteResult operator()(const obj::ShFillet& f) const {
    DxfTextWriter& w = s.w;
    DXF_TRY(write_sh_history_node_part(s, n.base));
    DXF_TRY(w.write_string(100, "AcDbShFillet"));
    DXF_TRY(w.write_i32(90, f.number_90));
    DXF_TRY(w.write_i32(91, f.number_91));
    DXF_TRY(w.write_i32(92, f.number_92));
    DXF_TRY(w.write_i32(93, sh_count(f.numbers_94.size())));
    for (const std::int32_t v : f.numbers_94) DXF_TRY(w.write_i32(94, v));
    // Pairs each count code with its list; the value code steps along with it: 95 with 41, 96 with
    // 42, 97 with 43. An empty list still writes a count of 0 and still advances the code, so
    // later lists keep their codes.
    const std::pair<std::int32_t, const std::vector<double>*> lists[] = {
        {95, &f.values_41}, {96, &f.values_42}, {97, &f.values_43}};
    std::int32_t value_code = 41;
    for (const auto& [count_code, list] : lists) {
      DXF_TRY(w.write_i32(count_code, sh_count(list->size())));
      for (const double v : *list) DXF_TRY(w.write_double(value_code, v));
      ++value_code;
    }
    return {};
  }
  WriteResult operator()(const obj::ShChamfer& c) const {
    DxfTextWriter& w = s.w;
    DXF_TRY(write_sh_history_node_part(s, n.base));
    DXF_TRY(w.write_string(100, "AcDbShChamfer"));
    DXF_TRY(w.write_i32(90, c.number_90));
    DXF_TRY(w.write_i32(91, c.number_91));
    DXF_TRY(w.write_i32(92, c.number_92));
    DXF_TRY(w.write_double(41, c.value_41));
    DXF_TRY(w.write_double(42, c.value_42));
    DXF_TRY(w.write_i32(93, sh_count(c.numbers_94.size())));
    for (const std::int32_t v : c.numbers_94) DXF_TRY(w.write_i32(94, v));
    return w.write_i32(95, c.number_95);
  }
  WriteResult operator()(const obj::ShSweepBase& b) const { return write_sh_sweep_base(s, n, b); }
  WriteResult operator()(const obj::ShLoft& l) const { return write_sh_loft(s, n, l); }
  WriteResult operator()(const obj::ShRevolve& v) const { return write_sh_revolve(s, n, v); }
};

}  // namespace

// An empty slot is a lone 0 on `first`, with no size and no data after it.
WriteResult write_history_embedded_entity(DxfSectionWriter& s, std::int32_t first, std::int32_t second,
                                          const std::optional<entities::EmbeddedEntity>& e) {
  if (!e) return s.w.write_i32(first, 0);
  return write_history_embedded_entity(s, first, second, *e);
}

// Tries the modeler forms first, since they go out as text and never use `second`. What is left is
// encoded as binary for the target version.
WriteResult write_history_embedded_entity(DxfSectionWriter& s, std::int32_t first, std::int32_t second,
                                          const entities::EmbeddedEntity& e) {
  DxfTextWriter& w = s.w;
  if (const entities::EmbeddedAcis* a = e.acis()) {
    DXF_TRY(w.write_i32(first, a->type_code));
    DXF_TRY(w.write_i16(70, 1));
    return write_object_acis_text(s, a->acis);
  }
  if (const entities::Region* r = e.get<entities::Region>()) {
    // A region holds no type code of its own here, so its value is given as a constant.
    DXF_TRY(w.write_i32(first, 37));
    DXF_TRY(w.write_i16(70, 1));
    return write_object_acis_text(s, r->acis);
  }
  const io::dwg::EncodedEmbeddedEntity enc =
      io::dwg::encode_embedded_entity(e, io::dwg::embedded_family_for(s.version), s.version);
  DXF_TRY(w.write_i32(first, enc.type_code));
  // Computed in 64 bits so that multiplying by 8 can't overflow, then clamped to the signed 32-bit
  // group. An encoding of 300 bytes gives 2400 bits and chunks of 127, 127 and 46 bytes; an empty
  // one gives 0 bits and no 310 group.
  const std::uint64_t bits = static_cast<std::uint64_t>(enc.bytes.size()) * 8;
  DXF_TRY(w.write_i32(second, static_cast<std::int32_t>(std::min<std::uint64_t>(bits, std::numeric_limits<std::int32_t>::max()))));
  const std::span<const std::uint8_t> bytes(enc.bytes);
  for (std::size_t at = 0; at < bytes.size(); at += kShBinaryChunk)
    DXF_TRY(w.write_binary(310, bytes.subspan(at, std::min(kShBinaryChunk, bytes.size() - at))));
  return {};
}

// The handle on 360 is the one reference in the record and is replaced by the null handle when its
// target is not in the output.
WriteResult write_solid_history_record(DxfSectionWriter& s, const obj::SolidHistoryRecord& h) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(100, "AcDbShHistory"));
  DXF_TRY(w.write_i32(90, h.number_90));
  DXF_TRY(w.write_i32(91, h.number_91));
  DXF_TRY(w.write_handle(360, sh_resolved(s, h.handle_360)));
  DXF_TRY(w.write_i32(92, h.number_92));
  DXF_TRY(w.write_bool(280, h.flag_280));
  return w.write_bool(281, h.flag_281);
}

// The kind None wins over the data: such a node writes nothing even if its variant is filled.
// Otherwise the variant selects the layout, so kind and data must agree for the marker to fit the
// values.
WriteResult write_solid_history_node(DxfSectionWriter& s, const obj::SolidHistoryNode& n) {
  if (n.kind == SolidHistoryNodeKind::None) return {};
  return std::visit(ShNodeWriter{s, n}, n.data);
}

}  // namespace drevanto::io::dxf::writer
