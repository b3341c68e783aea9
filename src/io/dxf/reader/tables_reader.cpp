/*
 * Reads the TABLES section into the document. read_tables sends each table by name to the viewport
 * or text style reader, to the common reader for seven framed kinds, or past its end. For a framed
 * record, a state struct prefilled with defaults takes the pairs one by one until the next group
 * 0, which is given back to the stream for the table loop. The record is then finished, stored
 * under its name, and followed by the extended data that the stream recorded meanwhile. Once the
 * block records are in, the header's space handles and the layouts that used the old ones are
 * brought into line.
 */
#include <algorithm>
#include <cstdlib>
#include <variant>

#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/table_readings.hpp"
#include "objects/color_book.hpp"
#include "objects/layout.hpp"

namespace drevanto::io::dxf::reader {

namespace {

namespace rd = readings;
using document::CadDocument;

// Reads the next pair; `done` is set at the end of the stream.
#define DXF_READ_PAIR(var, on_end)                   \
  auto var##_r = stream.read_pair();                 \
  if (!var##_r) return Unexpected(var##_r.error());  \
  if (!*var##_r) on_end;                             \
  DxfCodePair& var = **var##_r

// --- record code lists -------------------------------------------------------------------------

struct UcsState {
  // The name stands when the record has no group 2, so it would be stored as "World".
  tables::Ucs rec{.name = "World"};
  rd::PointAccumulator pts;
};

// Coordinates go to the accumulator first and reach the record only in finish_ucs, because each
// axis arrives as a pair of its own.
void apply_ucs(UcsState& s, const DxfCodePair& p) {
  auto& r = s.rec;
  if (s.pts.take(p)) return;
  switch (p.code) {
    case 2: r.name = p.value; break;
    case 5: rd::handle(r.handle, p); break;
    case 70:
      // Keeps bits 16, 32 and 64 of the flags and drops the others: 65 is stored as 64.
      if (const auto v = p.as_int16()) r.flags = static_cast<std::int16_t>(*v & 0x70);
      break;
    case 71: rd::int16(r.ortho_type, p); break;
    case 79: rd::int16(r.ortho_view_type, p); break;
    case 146: rd::real(r.elevation, p); break;
    case 345: rd::handle(r.named_ucs_handle, p); break;
    case 346: rd::handle(r.base_ucs_handle, p); break;
    default: break;
  }
}

// A point without X or Y leaves the default in place, while a missing Z counts as 0: X 3 and Y 4
// alone give (3, 4, 0).
void finish_ucs(UcsState& s) {
  s.pts.apply3(0, s.rec.origin);
  s.pts.apply3(1, s.rec.x_axis);
  s.pts.apply3(2, s.rec.y_axis);
}

struct ViewState {
  // Name and size for a record that gives none. The height and width stay 1 unless a real value
  // replaces them.
  tables::View rec{.name = "*Active", .height = 1.0, .width = 1.0};
  rd::PointAccumulator pts;
};

void apply_view(ViewState& s, const DxfCodePair& p) {
  auto& r = s.rec;
  if (s.pts.take(p)) return;
  switch (p.code) {
    case 2: r.name = p.value; break;
    case 5: rd::handle(r.handle, p); break;
    case 40: rd::real(r.height, p); break;
    case 41: rd::real(r.width, p); break;
    case 42: rd::real(r.lens_length, p); break;
    case 43: rd::real(r.front_clip, p); break;
    case 44: rd::real(r.back_clip, p); break;
    case 50:
      if (p.is_real()) r.twist_angle = p.real * kDegreesToRadians;
      break;
    case 70:
      // Keeps bits 1, 16, 32 and 64.
      if (const auto v = p.as_int16()) r.flags = static_cast<std::int16_t>(*v & 0x71);
      break;
    case 71:
      // Keeps bits 1, 2, 4 and 16, so bit 8 is lost: 9 becomes 1.
      if (const auto v = p.as_int16()) r.view_mode = static_cast<std::int16_t>(*v & 0x17);
      break;
    case 72: rd::flag(r.ucs_associated, p); break;
    case 73: rd::flag(r.camera_plottable, p); break;
    case 79: rd::int16(r.ucs_ortho_type, p); break;
    case 146: rd::real(r.ucs_elevation, p); break;
    case 281:
      // Modes 1 to 6 are stored as they are and any other number becomes 0, so a 7 gives 0, not 6.
      // A value that is no 16-bit integer leaves the field alone.
      if (const auto v = p.as_int16()) r.render_mode = (*v >= 1 && *v <= 6) ? static_cast<std::uint8_t>(*v) : 0;
      break;
    case 332: rd::handle(r.background_handle, p); break;
    case 334: rd::handle(r.live_section_handle, p); break;
    case 345: rd::handle(r.named_ucs_handle, p); break;
    case 346: rd::handle(r.base_ucs_handle, p); break;
    case 348: rd::handle(r.visual_style_handle, p); break;
    case 361: rd::handle(r.sun_handle, p); break;
    case 292: rd::flag(r.default_lighting, p); break;
    case 282:
      if (const auto v = p.as_int16()) r.default_lighting_type = static_cast<std::uint8_t>(*v);
      break;
    case 141: rd::real(r.brightness, p); break;
    case 142: rd::real(r.contrast, p); break;
    // This index and the true colour of group 421 write the same field, so the later pair decides.
    case 63: rd::colour_index(r.ambient_color, p); break;
    case 421: rd::true_colour(r.ambient_color, p); break;
    default: break;
  }
}

// The centre is a 2D point and needs no Z. The UCS points sit in slots 10 to 12, away from the
// view's own 0 to 2.
void finish_view(ViewState& s) {
  s.pts.apply2(0, s.rec.center);
  s.pts.apply3(1, s.rec.direction);
  s.pts.apply3(2, s.rec.target);
  s.pts.apply3(10, s.rec.ucs_origin);
  s.pts.apply3(11, s.rec.ucs_x_axis);
  s.pts.apply3(12, s.rec.ucs_y_axis);
}

struct AppIdState {
  tables::AppId rec{.name = "ACAD"};
};

void apply_appid(AppIdState& s, const DxfCodePair& p) {
  if (p.code == 2) s.rec.name = p.value;
  else if (p.code == 5) rd::handle(s.rec.handle, p);
}

struct LineTypeState {
  tables::LineType rec = [] {
    tables::LineType t;
    t.name = "Continuous";
    return t;
  }();
  // Runs parallel to `rec.elements`: each group 49 must append to both, since the last entry here
  // is read whenever an element exists.
  std::vector<bool> complex;  // per element: has a complex (shape or text) part
};

// The decimal text readings of 46 and 50, which take the text rather than the parsed value.
std::optional<double> text_real(const DxfCodePair& p) { return parse_real(trim_unicode(p.value)); }

// Works on the element that the latest group 49 started. The groups for shape, text, style, scale,
// rotation and offset count only once a nonzero 74 has made that element complex; before that they
// are ignored. `remaining` is the number of unread bytes and limits the reservation for group 73.
void apply_line_type(LineTypeState& s, const DxfCodePair& p, std::uint64_t remaining) {
  auto& r = s.rec;
  // Taken afresh for each pair, because appending an element can move the vector's storage and
  // leave an older pointer dangling.
  tables::LineTypeElement* last = r.elements.empty() ? nullptr : &r.elements.back();
  const bool complex = last != nullptr && s.complex.back();
  switch (p.code) {
    case 2: r.name = p.value; break;
    case 3: r.description = p.value; break;
    case 5: rd::handle(r.handle, p); break;
    case 40: rd::real(r.pattern_length, p); break;
    case 70:
      if (const auto v = p.as_int16()) r.flags = static_cast<std::int16_t>(*v & 16);
      break;
    // The count only reserves room; the elements themselves come from the 49 pairs. A count of
    // 1000 with 50 bytes left reserves 10 more.
    case 73:
      // Room only for what the rest of the stream can hold: each element takes a 49 pair of at
      // least five bytes.
      if (const auto v = p.as_int16(); v && *v > 0)
        r.elements.reserve(r.elements.size() + std::min<std::uint64_t>(std::uint64_t(*v), remaining / 5));
      break;
    case 49: {
      tables::LineTypeElement e;
      e.scale = 1.0;
      if (p.is_real()) e.length = p.real;
      r.elements.push_back(e);
      s.complex.push_back(false);
      break;
    }
    case 74: {
      const auto v = p.as_int16();
      // A zero or unreadable 74 leaves a simple element simple, and one that is already complex
      // keeps its flags.
      if (last == nullptr || !v || *v == 0) break;
      // The first nonzero 74 resets everything but the length, so nothing set while the element
      // was simple is carried over.
      if (!complex) {
        *last = tables::LineTypeElement{.length = last->length};
        s.complex.back() = true;
      }
      // Bit 2 without bit 4 means text. It is worked out from the old flags before they are
      // overwritten, so that a change of kind can drop the part that no longer applies: going from
      // 2 to 4 clears the text, and going from 4 to 2 clears the shape number.
      const bool was_text = (last->shape_flags & 2) != 0 && (last->shape_flags & 4) == 0;
      last->shape_flags = *v;
      if ((*v & 4) != 0 && was_text) last->text.clear();
      else if ((*v & 4) == 0 && (*v & 2) != 0 && !was_text) last->shape_number = 0;
      break;
    }
    case 75:
      // Shape number and text exclude each other, and the later of groups 75 and 9 wins. A text
      // element with a 75 before its 9 therefore keeps its text.
      if (complex) {
        last->shape_number = p.as_int16().value_or(0);
        last->text.clear();
      }
      break;
    case 9:
      if (complex) {
        last->text = p.value;
        last->shape_number = 0;
      }
      break;
    case 340:
      if (complex) rd::handle(last->style_handle, p);
      break;
    case 46:
      // Unreadable text resets the scale to 1; it does not keep an earlier value. The rotation
      // below falls back to 0 in the same way.
      if (complex) last->scale = text_real(p).value_or(1.0);
      break;
    case 50:
      if (complex) last->rotation = text_real(p).value_or(0.0) * kDegreesToRadians;
      break;
    case 44:
      if (complex) rd::real(last->offset.x, p);
      break;
    case 45:
      if (complex) rd::real(last->offset.y, p);
      break;
    default: break;
  }
}

// --- LAYER ---------------------------------------------------------------------------------------

struct LayerState {
  tables::Layer rec;
  // Held outside the record, since read_framed_record stores it in the document's own map under
  // the layer's handle.
  std::optional<Handle> xdictionary;
};

// Takes two layer settings that live in extended data, the transparency and the description. A
// layer without the matching application record keeps what it has.
void apply_layer_xdata(tables::Layer& layer, const xdata::ExtendedData& data) {
  if (const auto* t = data.get_record("AcCmTransparency")) {
    for (const auto& v : t->values) {
      // The first 32-bit integer decides and later ones are not looked at, even when its value
      // fits none of the cases below.
      if (v.kind() != xdata::XDataKind::Int32) continue;
      // Zero gives transparency value 0. With 2 in the top byte, the low byte is an opacity and is
      // inverted: 0x0200007F gives 255 - 127 = 128. With 1 in the top byte, the transparency is by
      // block. Other values change nothing.
      const auto raw = static_cast<std::uint32_t>(v.int32_value());
      if (raw == 0) layer.transparency = Transparency::value(0);
      else if (raw >= 0x2000000u && raw < 0x4000000u)
        layer.transparency = Transparency::value(static_cast<std::uint8_t>(255 - (raw & 0xFF)));
      else if (raw >= 0x1000000u && raw < 0x2000000u) layer.transparency = Transparency::by_block();
      break;
    }
  }
  if (const auto* d = data.get_record("AcAecLayerStandard")) {
    // The description is the second string of the record; the first is only counted. It is cleared
    // beforehand, so a record with fewer than two strings leaves it empty.
    int strings = 0;
    layer.description.clear();
    for (const auto& v : d->values)
      if (v.kind() == xdata::XDataKind::String && ++strings == 2) {
        layer.description = std::string(v.text());
        break;
      }
  }
}

// The pair is not const because group 1001 moves it back into the stream. Errors come only from
// the nested group and extended data readers; a bad plain value just leaves its field.
Result<void> apply_layer(SectionReader& sr, LayerState& s, DxfCodePair& p) {
  auto& r = s.rec;
  switch (p.code) {
    case 2: r.name = p.value; break;
    case 5: rd::handle(r.handle, p); break;
    case 6: r.line_type = p.value; break;
    case 62:
      if (const auto v = p.as_int16()) {
        // The sign carries the on/off state and the magnitude the colour: -7 is an off layer of
        // colour 7.
        r.off = *v < 0;
        // The magnitude of INT16_MIN is 32768, which does not fit the 16-bit index, so 255 takes
        // its place.
        const int mag = *v == INT16_MIN ? 255 : std::abs(int(*v));
        r.color = Color::from_index(static_cast<std::int16_t>(mag));
      }
      break;
    case 70:
      if (const auto v = p.as_int16()) {
        r.frozen = (*v & 1) != 0;
        r.frozen_in_new_viewports = (*v & 2) != 0;
        r.locked = (*v & 4) != 0;
        r.xref_dependent = (*v & 16) != 0;
      }
      break;
    case 290:
      if (p.is_bool()) r.plottable = p.boolean;
      break;
    case 370:
      if (const auto v = p.as_int16())
        r.line_weight = *v == -3   ? LineWeight::default_weight()
                        : *v == -2 ? LineWeight::by_block()
                        : *v == -1 ? LineWeight::by_layer()
                                   : LineWeight::value(*v);
      break;
    case 347: rd::handle(r.material_handle, p); break;
    case 348: rd::handle(r.extra_handle, p); break;
    // Writes the same field as group 62, so the true colour holds only if it comes after the
    // index.
    case 420: rd::true_colour(r.color, p); break;
    case 430: {
      auto [book, name] = objects::split_color_book_name(p.value);
      r.color_book_name = std::move(book);
      r.color_name = std::move(name);
      break;
    }
    case 102:
      if (trim_unicode(p.value) == "{ACAD_XDICTIONARY") {
        auto d = sr.read_xdictionary_group();
        if (!d) return Unexpected(d.error());
        s.xdictionary = *d;
      }
      break;
    case 1001: {
      // read_xdata starts from the stream, so the 1001 pair has to be given back before the call.
      sr.stream.push_back(std::move(p));
      auto x = sr.read_xdata();
      if (!x) return Unexpected(x.error());
      // The pair that ended the extended data belongs to what follows. Without giving it back, the
      // record loop would miss a group 0 and run into the next record.
      if (x->ending) sr.stream.push_back(std::move(*x->ending));
      apply_layer_xdata(r, x->data);
      break;
    }
    default: break;
  }
  return {};
}

// --- DIMSTYLE ------------------------------------------------------------------------------------

using tables::DimStyle;
using DimField = std::variant<std::string DimStyle::*, double DimStyle::*, std::int16_t DimStyle::*, bool DimStyle::*,
                              Handle DimStyle::*>;
// Names the alternative that the row's DimField holds. The two must agree, because std::get throws
// on a mismatch.
enum class DimReading : std::uint8_t { Text, Real, Int16, Flag, Handle };
struct DimCode {
  std::int32_t code;
  DimReading reading;
  DimField field;
};

// Maps a code to one member and its reading. The record's handle is 105, because 5 names a block
// in this table. Codes 294 and 295 share one member, so the later pair wins. Groups 50, 70, 90 and
// 1001 are missing since apply_dim_style handles them before it searches here.
constexpr DimCode kDimCodes[] = {
    {2, DimReading::Text, &DimStyle::name},         {3, DimReading::Text, &DimStyle::dimpost},
    {4, DimReading::Text, &DimStyle::dimapost},     {5, DimReading::Text, &DimStyle::dimblk},
    {6, DimReading::Text, &DimStyle::dimblk1},      {7, DimReading::Text, &DimStyle::dimblk2},
    {40, DimReading::Real, &DimStyle::dimscale},    {41, DimReading::Real, &DimStyle::dimasz},
    {42, DimReading::Real, &DimStyle::dimexo},      {43, DimReading::Real, &DimStyle::dimdli},
    {44, DimReading::Real, &DimStyle::dimexe},      {45, DimReading::Real, &DimStyle::dimrnd},
    {46, DimReading::Real, &DimStyle::dimdle},      {47, DimReading::Real, &DimStyle::dimtp},
    {48, DimReading::Real, &DimStyle::dimtm},       {49, DimReading::Real, &DimStyle::dimfxl},
    {140, DimReading::Real, &DimStyle::dimtxt},     {141, DimReading::Real, &DimStyle::dimcen},
    {142, DimReading::Real, &DimStyle::dimtsz},     {143, DimReading::Real, &DimStyle::dimaltf},
    {144, DimReading::Real, &DimStyle::dimlfac},    {145, DimReading::Real, &DimStyle::dimtvp},
    {146, DimReading::Real, &DimStyle::dimtfac},    {147, DimReading::Real, &DimStyle::dimgap},
    {148, DimReading::Real, &DimStyle::dimaltrnd},  {69, DimReading::Int16, &DimStyle::dimtfill},
    {77, DimReading::Int16, &DimStyle::dimtad},     {78, DimReading::Int16, &DimStyle::dimzin},
    {79, DimReading::Int16, &DimStyle::dimazin},    {171, DimReading::Int16, &DimStyle::dimaltd},
    {176, DimReading::Int16, &DimStyle::dimclrd},   {177, DimReading::Int16, &DimStyle::dimclre},
    {178, DimReading::Int16, &DimStyle::dimclrt},   {179, DimReading::Int16, &DimStyle::dimadec},
    {270, DimReading::Int16, &DimStyle::dimunit},   {271, DimReading::Int16, &DimStyle::dimdec},
    {272, DimReading::Int16, &DimStyle::dimtdec},   {273, DimReading::Int16, &DimStyle::dimaltu},
    {274, DimReading::Int16, &DimStyle::dimalttd},  {275, DimReading::Int16, &DimStyle::dimaunit},
    {276, DimReading::Int16, &DimStyle::dimfrac},   {277, DimReading::Int16, &DimStyle::dimlunit},
    {278, DimReading::Int16, &DimStyle::dimdsep},   {279, DimReading::Int16, &DimStyle::dimtmove},
    {280, DimReading::Int16, &DimStyle::dimjust},   {283, DimReading::Int16, &DimStyle::dimtolj},
    {284, DimReading::Int16, &DimStyle::dimtzin},   {285, DimReading::Int16, &DimStyle::dimaltz},
    {286, DimReading::Int16, &DimStyle::dimalttz},  {287, DimReading::Int16, &DimStyle::dimfit},
    {289, DimReading::Int16, &DimStyle::dimatfit},  {371, DimReading::Int16, &DimStyle::dimlwd},
    {372, DimReading::Int16, &DimStyle::dimlwe},    {71, DimReading::Flag, &DimStyle::dimtol},
    {72, DimReading::Flag, &DimStyle::dimlim},      {73, DimReading::Flag, &DimStyle::dimtih},
    {74, DimReading::Flag, &DimStyle::dimtoh},      {75, DimReading::Flag, &DimStyle::dimse1},
    {76, DimReading::Flag, &DimStyle::dimse2},      {170, DimReading::Flag, &DimStyle::dimalt},
    {172, DimReading::Flag, &DimStyle::dimtofl},    {173, DimReading::Flag, &DimStyle::dimsah},
    {174, DimReading::Flag, &DimStyle::dimtix},     {175, DimReading::Flag, &DimStyle::dimsoxd},
    {281, DimReading::Flag, &DimStyle::dimsd1},     {282, DimReading::Flag, &DimStyle::dimsd2},
    {288, DimReading::Flag, &DimStyle::dimupt},     {290, DimReading::Flag, &DimStyle::dimfxlon},
    {294, DimReading::Flag, &DimStyle::dimtxtdirection}, {295, DimReading::Flag, &DimStyle::dimtxtdirection},
    {105, DimReading::Handle, &DimStyle::handle},   {340, DimReading::Handle, &DimStyle::dimtxsty},
    {341, DimReading::Handle, &DimStyle::dimldrblk}, {342, DimReading::Handle, &DimStyle::dimblk_handle},
    {343, DimReading::Handle, &DimStyle::dimblk1_handle}, {344, DimReading::Handle, &DimStyle::dimblk2_handle},
    {345, DimReading::Handle, &DimStyle::dimltype}, {346, DimReading::Handle, &DimStyle::dimltex1},
    {347, DimReading::Handle, &DimStyle::dimltex2},
};

struct DimStyleState {
  // These values replace some of the defaults from make() and hold for each variable that the
  // record leaves out.
  DimStyle rec = [] {
    DimStyle d = DimStyle::make();
    d.dimdli = 0.38, d.dimgap = 0.09, d.dimexe = 0.18, d.dimexo = 0.0625;
    d.dimsah = false, d.dimtih = true, d.dimtoh = true;
    d.dimtad = 0, d.dimdec = 4, d.dimzin = 0, d.dimaltd = 2, d.dimalttd = 2, d.dimtdec = 4, d.dimtolj = 1,
    d.dimtzin = 0;
    return d;
  }();
  // Tells the two uses of group 70 apart; see apply_dim_style.
  bool flags_read = false;
};

Result<void> apply_dim_style(SectionReader& sr, DimStyleState& s, DxfCodePair& p) {
  auto& r = s.rec;
  if (p.code == 50) {
    if (p.is_real()) r.dimjogang = p.real * kDegreesToRadians;
    return {};
  }
  if (p.code == 70) {
    // An unreadable 70 does not count as the first one, so the next readable one is still taken as
    // the flags.
    const auto v = p.as_int16();
    if (!v) return {};
    // The first 70 carries the record flags and any later one the fill colour: a 16 followed by a
    // 3 marks the style as xref dependent and sets dimtfillclr to 3.
    if (!s.flags_read) {
      s.flags_read = true;
      r.xref_dependent = (*v & 16) != 0;
      r.xref_resolved = (*v & 32) != 0;
      r.referenced = (*v & 64) != 0;
    } else {
      r.dimtfillclr = *v;
    }
    return {};
  }
  if (p.code == 90) {
    if (const auto v = p.as_int32()) r.dimarcsym = static_cast<std::int16_t>(*v);
    return {};
  }
  if (p.code == 1001) {
    // Only this application is read here. The pair is moved into the reader because that reader
    // needs it as its starting point.
    if (p.value != "AcadAnnotative") return {};
    auto a = sr.read_annotative_xdata(std::move(p));
    if (!a) return Unexpected(a.error());
    r.annotative = *a;
    return {};
  }
  // The search stops at the first row with the code, so a second row for the same code would have
  // no effect. A code without a row is ignored.
  for (const DimCode& c : kDimCodes) {
    if (c.code != p.code) continue;
    switch (c.reading) {
      case DimReading::Text: r.*std::get<std::string DimStyle::*>(c.field) = p.value; break;
      case DimReading::Real: rd::real(r.*std::get<double DimStyle::*>(c.field), p); break;
      case DimReading::Int16: rd::int16(r.*std::get<std::int16_t DimStyle::*>(c.field), p); break;
      case DimReading::Flag: rd::flag(r.*std::get<bool DimStyle::*>(c.field), p); break;
      case DimReading::Handle: rd::handle(r.*std::get<Handle DimStyle::*>(c.field), p); break;
    }
    break;
  }
  return {};
}

// --- BLOCK_RECORD --------------------------------------------------------------------------------

struct BlockRecordState {
  tables::BlockRecord rec = tables::BlockRecord::named("*Model_Space");
  // Name of the open 102 group, with its brace. Handles in groups 330 and 331 count only inside
  // the matching group.
  std::string group;
  bool units_read = false;
  // Empty outside the "DesignCenter Data" block, and present, perhaps with no numbers yet, while
  // its 1070 values are gathered.
  std::optional<std::vector<std::int16_t>> design_center;
  std::vector<Handle> reactors;
};

void apply_block_record(BlockRecordState& s, const DxfCodePair& p) {
  auto& r = s.rec;
  switch (p.code) {
    case 2: r.name = p.value; break;
    case 5: rd::handle(r.handle, p); break;
    case 70:
      // Noted even when the value is unreadable, so a 70 of any kind keeps the units in the
      // extended data from being used.
      s.units_read = true;
      rd::int16(r.insert_units, p);
      break;
    case 280: rd::flag(r.explodable, p); break;
    case 281: rd::flag(r.scale_uniformly, p); break;
    case 310:
      // One byte takes two hexadecimal digits, so shorter text adds nothing. Each 310 pair appends
      // to the data of those before it.
      if (trim_unicode(p.value).size() >= 2) append_hex_bytes(r.preview_data, p.value);
      break;
    case 102:
      // Any 102 value that does not open a group closes the current one, so later handles are not
      // taken for its members.
      if (p.value.starts_with("{")) s.group = p.value;
      else s.group.clear();
      break;
    case 330:
      if (s.group == "{ACAD_REACTORS")
        if (const auto h = p.as_handle()) s.reactors.push_back(*h);
      break;
    case 331:
      if (s.group == "{BLKREFS")
        if (const auto h = p.as_handle()) r.insert_handles.push_back(*h);
      break;
    case 340: rd::handle(r.layout_handle, p); break;
    case 1000:
      // Starts an empty list, also when the string turns up again, so the count of 1070 values
      // begins anew.
      if (p.value == "DesignCenter Data") s.design_center.emplace();
      break;
    case 1070:
      if (s.design_center) {
        if (const auto v = p.as_int16()) {
          s.design_center->push_back(*v);
          // The second number is the insertion unit, and it is used only if no 70 came before it:
          // the values 1 and 6 give unit 6.
          if (s.design_center->size() == 2 && !s.units_read) r.insert_units = (*s.design_center)[1];
        }
      }
      break;
    // A new application name ends the design centre block; numbers after it belong to other data.
    case 1001: s.design_center.reset(); break;
    default: break;
  }
}

// Merges into a block record that already has this name instead of replacing it. Only the handles,
// insert list and units are taken over, and the flags are cleared; other members of the stored
// record stay as they were.
void store_block_record(CadDocument& doc, BlockRecordState& s) {
  tables::BlockRecord& r = s.rec;
  // The reactors are kept in the document under the handle just read, so a record without a handle
  // cannot have any stored.
  if (r.handle != 0 && !s.reactors.empty()) doc.reactors.insert_or_assign(r.handle, std::move(s.reactors));
  tables::BlockRecord* stored = doc.block_records.get_mut(r.name);
  if (stored == nullptr) {
    (void)doc.block_records.add(std::move(r));
    return;
  }
  // Zero means that the record gave no handle. The stored one is then kept, so references to it
  // still lead to the block.
  if (r.handle != 0) stored->handle = r.handle;
  if (r.layout_handle != 0) stored->layout_handle = r.layout_handle;
  stored->insert_handles = std::move(r.insert_handles);
  stored->insert_units = r.insert_units;
  stored->flags = 0;
}

// Carries the handles of the two space blocks into the header, then into the layouts that pointed
// at the former ones. `ms_before` and `ps_before` must be the header's values from before the
// table was read.
void after_block_records(CadDocument& doc, Handle ms_before, Handle ps_before) {
  if (const auto* ms = doc.block_records.get("*Model_Space"); ms && ms->handle != 0)
    doc.header.model_space_block_record_handle = ms->handle;
  if (const auto* ps = doc.block_records.get("*Paper_Space"); ps && ps->handle != 0)
    doc.header.paper_space_block_record_handle = ps->handle;
  const Handle ms_now = doc.header.model_space_block_record_handle;
  const Handle ps_now = doc.header.paper_space_block_record_handle;
  // With both handles unchanged no layout needs attention, which saves the walk over the objects.
  if (ms_now == ms_before && ps_now == ps_before) return;
  for (auto& [h, box] : doc.objects) {
    auto* layout = box.as<objects::Layout>();
    if (layout == nullptr) continue;
    // Each layout is compared with the old values once. The `else` matters if the two handles
    // trade places: a second test could turn a layout just updated back again.
    if (layout->block_record_handle == ms_before) layout->block_record_handle = ms_now;
    else if (layout->block_record_handle == ps_before) layout->block_record_handle = ps_now;
  }
}

// --- table frame ---------------------------------------------------------------------------------

enum class TableKind : std::uint8_t { Ucs, View, Layer, LineType, AppId, DimStyle, BlockRecord };

struct TableName {
  std::string_view name;
  TableKind kind;
};
// The name serves twice, as the table's name in group 2 and as the group 0 value of its records.
constexpr TableName kFramedTables[] = {
    {"UCS", TableKind::Ucs},          {"VIEW", TableKind::View},         {"LAYER", TableKind::Layer},
    {"LTYPE", TableKind::LineType},   {"APPID", TableKind::AppId},       {"DIMSTYLE", TableKind::DimStyle},
    {"BLOCK_RECORD", TableKind::BlockRecord},
};

// The handle is kept in two places, the table and its header variable, and both must get the same
// value.
void set_table_handle(CadDocument& doc, TableKind k, Handle h) {
  auto& hv = doc.header;
  switch (k) {
    case TableKind::Ucs: doc.ucss.handle = hv.ucs_control_handle = h; break;
    case TableKind::View: doc.views.handle = hv.view_control_handle = h; break;
    case TableKind::Layer: doc.layers.handle = hv.layer_control_handle = h; break;
    case TableKind::LineType: doc.line_types.handle = hv.linetype_control_handle = h; break;
    case TableKind::AppId: doc.app_ids.handle = hv.appid_control_handle = h; break;
    case TableKind::DimStyle: doc.dim_styles.handle = hv.dimstyle_control_handle = h; break;
    case TableKind::BlockRecord: doc.block_records.handle = hv.block_control_handle = h; break;
  }
}

// Reads one record of the framed kind and stores it.
Result<void> read_framed_record(SectionReader& sr, CadDocument& doc, TableKind kind) {
  // DXF_READ_PAIR expects a local of this name.
  DxfStreamReader& stream = sr.stream;
  // Switched on before the first pair, since the recorder copies extended data only as it passes.
  stream.record_xdata(true);
  // A state exists for each kind, but only the one that `kind` selects receives pairs; the rest
  // stay at their defaults and are dropped.
  UcsState ucs;
  ViewState view;
  LayerState layer;
  LineTypeState ltype;
  AppIdState appid;
  DimStyleState dim;
  BlockRecordState block;
  for (;;) {
    // The end of the stream closes the record like a group 0 does, so what has been read is still
    // stored.
    DXF_READ_PAIR(p, break);
    if (p.code == 0) {
      // Group 0 starts the next record or ends the table. It goes back to the stream because
      // read_framed_table decides which.
      stream.push_back(std::move(p));
      break;
    }
    switch (kind) {
      case TableKind::Ucs: apply_ucs(ucs, p); break;
      case TableKind::View: apply_view(view, p); break;
      case TableKind::Layer:
        if (auto ok = apply_layer(sr, layer, p); !ok) return ok;
        break;
      case TableKind::LineType: apply_line_type(ltype, p, stream.remaining_bytes()); break;
      case TableKind::AppId: apply_appid(appid, p); break;
      case TableKind::DimStyle:
        if (auto ok = apply_dim_style(sr, dim, p); !ok) return ok;
        break;
      case TableKind::BlockRecord: apply_block_record(block, p); break;
    }
  }
  // The handle the record was read with, its table and name: its extended data follows it.
  Handle keyed = kNoHandle;
  const void* table = nullptr;
  std::string name;
  // Must run before the records are moved into their tables below. The name is kept only when
  // there is no handle to find the record by.
  const auto note = [&](const auto& rec, const auto& t) {
    keyed = rec.handle;
    table = &t;
    if (keyed == kNoHandle) name = rec.name;
  };
  switch (kind) {
    case TableKind::Ucs: note(ucs.rec, doc.ucss); break;
    case TableKind::View: note(view.rec, doc.views); break;
    case TableKind::Layer: note(layer.rec, doc.layers); break;
    case TableKind::LineType: note(ltype.rec, doc.line_types); break;
    case TableKind::AppId: note(appid.rec, doc.app_ids); break;
    case TableKind::DimStyle: note(dim.rec, doc.dim_styles); break;
    case TableKind::BlockRecord: note(block.rec, doc.block_records); break;
  }
  switch (kind) {
    case TableKind::Ucs:
      finish_ucs(ucs);
      readings::store_keeping_handle(doc.ucss, std::move(ucs.rec));
      break;
    case TableKind::View:
      finish_view(view);
      readings::store_keeping_handle(doc.views, std::move(view.rec));
      break;
    case TableKind::Layer:
      // Uses the layer's handle, so it comes before the record is moved away.
      if (layer.xdictionary) doc.table_record_xdictionaries.insert_or_assign(layer.rec.handle, *layer.xdictionary);
      readings::store_keeping_handle(doc.layers, std::move(layer.rec));
      break;
    case TableKind::LineType: readings::store_keeping_handle(doc.line_types, std::move(ltype.rec)); break;
    case TableKind::AppId: readings::store_keeping_handle(doc.app_ids, std::move(appid.rec)); break;
    case TableKind::DimStyle:
      // The record refers to its text style by handle, and the name is looked up here. A style not
      // yet in the document leaves the name as it was.
      if (dim.rec.dimtxsty != 0)
        if (const auto* ts = doc.text_styles.find_by_handle(dim.rec.dimtxsty)) dim.rec.dimtxsty_name = ts->name;
      readings::store_keeping_handle(doc.dim_styles, std::move(dim.rec));
      break;
    case TableKind::BlockRecord: store_block_record(doc, block); break;
  }
  sr.count_record();
  // Comes last because the record has to be in its table before its extended data can be attached.
  return sr.read_table_record_xdata(doc, keyed, table, name);
}

// Reads up to ENDTAB or the end of the stream. Pairs before the first record describe the table
// itself, and each group 0 equal to `record_type` hands the stream to read_framed_record, which
// returns it at the next group 0.
Result<void> read_framed_table(SectionReader& sr, CadDocument& doc, TableKind kind, std::string_view record_type) {
  DxfStreamReader& stream = sr.stream;
  // These three are taken before the loop, because the table's handle and its records may change
  // them.
  const Handle layer_control_before = doc.layers.handle;
  const Handle ms_before = doc.header.model_space_block_record_handle;
  const Handle ps_before = doc.header.paper_space_block_record_handle;
  std::optional<Handle> table_handle;
  std::optional<Handle> table_xdictionary;
  for (;;) {
    DXF_READ_PAIR(p, break);
    if (p.code == 0) {
      if (p.value == "ENDTAB") break;
      if (p.value == record_type)
        if (auto ok = read_framed_record(sr, doc, kind); !ok) return ok;
      continue;
    }
    if (p.code == 5) {
      if (const auto h = p.as_handle()) {
        table_handle = *h;
        set_table_handle(doc, kind, *h);
      }
    } else if (kind == TableKind::Layer && p.code == 102 && trim_unicode(p.value) == "{ACAD_XDICTIONARY") {
      auto d = sr.read_xdictionary_group();
      if (!d) return Unexpected(d.error());
      // A group that yields no handle leaves an earlier dictionary in place.
      if (*d) table_xdictionary = *d;
    }
  }
  // The dictionary is filed under the handle this table gave, or under the one the layer table had
  // before if it gave none.
  if (kind == TableKind::Layer && table_xdictionary)
    doc.table_record_xdictionaries.insert_or_assign(table_handle.value_or(layer_control_before), *table_xdictionary);
  if (kind == TableKind::BlockRecord) after_block_records(doc, ms_before, ps_before);
  return {};
}

// Discards pairs up to and including ENDTAB. Reaching the end of the stream first is not an error.
Result<void> skip_table(DxfStreamReader& stream) {
  for (;;) {
    DXF_READ_PAIR(p, return {});
    if (p.is(0, "ENDTAB")) return {};
  }
}

}  // namespace

// Pairs between tables are passed over. ENDSEC and the end of the stream both finish normally, and
// the first table that fails stops the section with its error.
Result<void> SectionReader::read_tables(document::CadDocument& doc) {
  for (;;) {
    DXF_READ_PAIR(p, return {});
    if (p.is(0, "ENDSEC")) return {};
    if (!p.is(0, "TABLE")) continue;
    DXF_READ_PAIR(name, return {});
    // A TABLE without a name right after it cannot be assigned to a reader, so the search for the
    // next one goes on.
    if (name.code != 2) continue;
    Result<void> ok;
    if (name.value == "VPORT") {
      ok = read_vport_table(doc);
    } else if (name.value == "STYLE") {
      ok = read_style_table(doc);
    } else {
      const auto it = std::find_if(std::begin(kFramedTables), std::end(kFramedTables),
                                   [&](const TableName& t) { return t.name == name.value; });
      ok = it == std::end(kFramedTables) ? skip_table(stream) : read_framed_table(*this, doc, it->kind, it->name);
    }
    if (!ok) return ok;
  }
}

}  // namespace drevanto::io::dxf::reader
