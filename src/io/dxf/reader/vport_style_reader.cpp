/*
 * Fills a document's viewport and text style tables from their DXF tables. Both public methods
 * pass a lambda to read_table_frame, which finds the records. The lambda starts from default
 * values and applies pairs until the next code 0 pair, which it pushes back so that the frame sees
 * it as the start of a record or the end of the table. It then stores the record and returns the
 * key under which the frame has the record's extended data read.
 */
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/table_readings.hpp"

namespace drevanto::io::dxf::reader {

namespace {

namespace rd = readings;

// The viewport record a VPORT record starts from.
tables::VPort vport_defaults() {
  tables::VPort v;
  v.name = "*Active";
  v.ucs_icon = 3;
  return v;
}

// Each coordinate arrives as its own pair, for example 16, 26 and 36 for the x, y and z of the
// view direction. A pair that is absent leaves the default in that component, and unknown codes
// are ignored.
void apply_vport(tables::VPort& v, const DxfCodePair& p) {
  switch (p.code) {
    case 2: v.name = p.value; break;
    case 5: rd::handle(v.handle, p); break;
    case 10: rd::real(v.lower_left.x, p); break;
    case 20: rd::real(v.lower_left.y, p); break;
    case 11: rd::real(v.upper_right.x, p); break;
    case 21: rd::real(v.upper_right.y, p); break;
    case 12: rd::real(v.view_center.x, p); break;
    case 22: rd::real(v.view_center.y, p); break;
    case 13: rd::real(v.snap_base.x, p); break;
    case 23: rd::real(v.snap_base.y, p); break;
    case 14: rd::real(v.snap_spacing.x, p); break;
    case 24: rd::real(v.snap_spacing.y, p); break;
    case 15: rd::real(v.grid_spacing.x, p); break;
    case 25: rd::real(v.grid_spacing.y, p); break;
    case 16: rd::real(v.view_direction.x, p); break;
    case 26: rd::real(v.view_direction.y, p); break;
    case 36: rd::real(v.view_direction.z, p); break;
    case 17: rd::real(v.view_target.x, p); break;
    case 27: rd::real(v.view_target.y, p); break;
    case 37: rd::real(v.view_target.z, p); break;
    case 40: rd::real(v.view_height, p); break;
    case 41: rd::real(v.aspect_ratio, p); break;
    case 42: rd::real(v.lens_length, p); break;
    case 43: rd::real(v.front_clip, p); break;
    case 44: rd::real(v.back_clip, p); break;
    case 50:
      // The file holds degrees and the record radians. A value that is not a real number leaves
      // the field unchanged.
      if (p.is_real()) v.snap_rotation = p.real * kDegreesToRadians;
      break;
    case 51:
      if (p.is_real()) v.view_twist = p.real * kDegreesToRadians;
      break;
    case 60:
      // Just the low four bits are kept, so 18 is stored as 2.
      if (const auto f = p.as_int16()) v.grid_flags = static_cast<std::int16_t>(*f & 0x0F);
      break;
    case 61: rd::int16(v.grid_major, p); break;
    case 63: rd::colour_index(v.ambient_color, p); break;
    case 421: rd::true_colour(v.ambient_color, p); break;
    case 65: rd::flag(v.ucs_per_viewport, p); break;
    case 70:
      // The mask keeps bits 16, 32 and 64: a value of 65 is stored as 64.
      if (const auto f = p.as_int16()) v.flags = static_cast<std::int16_t>(*f & 0x70);
      break;
    case 71:
      if (const auto f = p.as_int16()) v.view_mode = static_cast<std::int16_t>(*f & 0x1F);
      break;
    case 72: rd::int16(v.circle_zoom, p); break;
    case 73: rd::flag(v.fast_zoom, p); break;
    case 74:
      if (const auto f = p.as_int16()) v.ucs_icon = static_cast<std::int16_t>(*f & 0x03);
      break;
    case 75: rd::flag(v.snap_on, p); break;
    case 76: rd::flag(v.grid_on, p); break;
    case 77:
      // Any non-zero value counts as 1.
      if (const auto f = p.as_int16()) v.snap_style = *f != 0 ? 1 : 0;
      break;
    case 78: rd::int16(v.snap_isopair, p); break;
    case 79: rd::int16(v.ortho_type, p); break;
    case 110: rd::real(v.ucs_origin.x, p); break;
    case 120: rd::real(v.ucs_origin.y, p); break;
    case 130: rd::real(v.ucs_origin.z, p); break;
    case 111: rd::real(v.ucs_x_axis.x, p); break;
    case 121: rd::real(v.ucs_x_axis.y, p); break;
    case 131: rd::real(v.ucs_x_axis.z, p); break;
    case 112: rd::real(v.ucs_y_axis.x, p); break;
    case 122: rd::real(v.ucs_y_axis.y, p); break;
    case 132: rd::real(v.ucs_y_axis.z, p); break;
    case 141: rd::real(v.brightness, p); break;
    case 142: rd::real(v.contrast, p); break;
    case 146: rd::real(v.elevation, p); break;
    case 281:
      // Modes 1 to 6 are kept and everything else becomes 0, which also keeps the narrowing to
      // eight bits free of wrapped values.
      if (const auto f = p.as_int16()) v.render_mode = (*f >= 1 && *f <= 6) ? static_cast<std::uint8_t>(*f) : 0;
      break;
    case 282:
      if (const auto f = p.as_int16()) v.default_lighting_type = static_cast<std::uint8_t>(*f);
      break;
    case 292: rd::flag(v.default_lighting, p); break;
    case 332: rd::handle(v.background_handle, p); break;
    case 345: rd::handle(v.named_ucs_handle, p); break;
    case 346: rd::handle(v.base_ucs_handle, p); break;
    case 348: rd::handle(v.visual_style_handle, p); break;
    case 361: rd::handle(v.sun_handle, p); break;
    default: break;
  }
}

void apply_style(tables::TextStyle& s, const DxfCodePair& p) {
  switch (p.code) {
    case 2: s.name = p.value; break;
    case 3: s.font_file = p.value; break;
    case 4: s.big_font_file = p.value; break;
    case 5: rd::handle(s.handle, p); break;
    case 40: rd::real(s.height, p); break;
    case 41: rd::real(s.width_factor, p); break;
    case 42: rd::real(s.last_height, p); break;
    case 50:
      if (p.is_real()) s.oblique_angle = p.real * kDegreesToRadians;
      break;
    case 70:
      // One pair sets all three flags, clearing those whose bit is absent: 5 means a vertical
      // shape file without xref dependence. When the pair is missing, the starting values stand.
      if (const auto f = p.as_int16()) {
        s.shape_file = (*f & 1) != 0;
        s.vertical = (*f & 4) != 0;
        s.xref_dependent = (*f & 16) != 0;
      }
      break;
    case 71:
      // Bit 4 here means upside down, whereas in code 70 it means vertical. A value of 6 sets both
      // flags.
      if (const auto f = p.as_int16()) {
        s.backwards = (*f & 2) != 0;
        s.upside_down = (*f & 4) != 0;
      }
      break;
    default: break;
  }
}

void apply_style_xdata(tables::TextStyle& s, const xdata::ExtendedData& data) {
  if (const auto* a = data.get_record("AcadAnnotative")) {
    // The last 16-bit integer decides: 1 followed by 0 gives false, 1 followed by 1 gives true. A
    // record without any such integer also gives false.
    std::optional<std::int16_t> last;
    for (const auto& v : a->values)
      if (v.kind() == xdata::XDataKind::Int16) last = v.int16_value();
    s.annotative = last.has_value() && *last != 0;
  }
  if (const auto* a = data.get_record("ACAD")) {
    // The first string and the first 32-bit integer are searched for separately, so their relative
    // order does not matter. A field whose kind is missing keeps its earlier value.
    for (const auto& v : a->values)
      if (v.kind() == xdata::XDataKind::String) {
        s.true_type_family = std::string(v.text());
        break;
      }
    for (const auto& v : a->values)
      if (v.kind() == xdata::XDataKind::Int32) {
        // The conversion keeps the bit pattern, so a negative integer arrives as flags with the
        // top bit set.
        s.font_flags = static_cast<std::uint32_t>(v.int32_value());
        break;
      }
  }
}

// The frame both tables share: the table handle at table level, then one record per 0/NAME
// pair up to and including 0/ENDTAB. `read_record` reads one record's pairs, stores it in
// `table` and gives the handle it was read with and its name; the record's extended data follows it.
struct StoredRecord {
  Handle handle = kNoHandle;
  std::string name;
};
template <typename ReadRecord>
Result<void> read_table_frame(SectionReader& sr, document::CadDocument& doc, const void* table,
                              std::string_view record_name, Handle& table_handle, Handle& header_handle,
                              ReadRecord read_record) {
  // `read_record` must consume the record's own pairs but leave the following code 0 pair in the
  // stream; otherwise this loop would skip the next record or miss ENDTAB.
  for (;;) {
    auto next = sr.stream.read_pair();
    if (!next) return Unexpected(next.error());
    // A stream that ends before ENDTAB closes the table without an error.
    if (!*next) return {};
    DxfCodePair& p = **next;
    if (p.code == 5) {
      // The table's handle is kept twice, in the table and in the header, and both are set
      // together so that they agree.
      if (const auto h = p.as_handle()) table_handle = header_handle = *h;
      continue;
    }
    if (p.code != 0) continue;
    if (p.value == "ENDTAB") return {};
    if (p.value != record_name) continue;
    sr.stream.record_xdata(true);
    auto stored_under = read_record();
    if (!stored_under) return Unexpected(stored_under.error());
    sr.count_record();
    // This runs after the record is stored, using the handle or name it was read with. `table` is
    // an opaque pointer that is merely passed on.
    if (auto ok = sr.read_table_record_xdata(doc, stored_under->handle, table, stored_under->name); !ok) return ok;
  }
}

}  // namespace

Result<void> SectionReader::read_vport_table(document::CadDocument& doc) {
  // Entries already in the document are dropped, so the table holds just what is read here.
  doc.vports.entries.clear();
  return read_table_frame(*this, doc, &doc.vports, "VPORT", doc.vports.handle, doc.header.vport_control_handle,
                          [&]() -> Result<StoredRecord> {
    tables::VPort v = vport_defaults();
    for (;;) {
      auto r = stream.read_pair();
      if (!r) return Unexpected(r.error());
      // If the stream ends inside a record, what has been read so far is still stored.
      if (!*r) break;
      if ((*r)->code == 0) {
        stream.push_back(std::move(**r));
        break;
      }
      apply_vport(v, **r);
    }
    // The key is taken before `v` is moved away. The name is filled in only when there is no
    // handle: a record with handle 2A gives 2A and an empty name, while one with neither code 5
    // nor code 2 gives kNoHandle and "*Active".
    StoredRecord stored{v.handle, v.handle == kNoHandle ? v.name : std::string()};
    doc.vports.add_unique(std::move(v));
    return stored;
  });
}

Result<void> SectionReader::read_style_table(document::CadDocument& doc) {
  return read_table_frame(*this, doc, &doc.text_styles, "STYLE", doc.text_styles.handle,
                          doc.header.style_control_handle, [&]() -> Result<StoredRecord> {
    // Unlike the viewport table, the style table is not cleared first. Each record starts from the
    // standard style, so codes it omits take that style's values.
    tables::TextStyle s = tables::TextStyle::standard();
    for (;;) {
      auto r = stream.read_pair();
      if (!r) return Unexpected(r.error());
      if (!*r) break;
      if ((*r)->code == 0) {
        stream.push_back(std::move(**r));
        break;
      }
      if ((*r)->code == 1001) {
        // The 1001 pair goes back so that read_xdata gets the block from its first pair.
        stream.push_back(std::move(**r));
        auto x = read_xdata();
        if (!x) return Unexpected(x.error());
        // The pair that stopped the extended data belongs to this loop: it may be the code 0 that
        // ends the record, so it must be returned to the stream before the next read.
        if (x->ending) stream.push_back(std::move(*x->ending));
        apply_style_xdata(s, x->data);
        continue;
      }
      apply_style(s, **r);
    }
    StoredRecord stored{s.handle, s.handle == kNoHandle ? s.name : std::string()};
    // Both calls move `s`, so `stored` has to be built above them. Unnamed styles take the same
    // add_unique route as viewports, named ones go through store_keeping_handle.
    if (s.name.empty()) doc.text_styles.add_unique(std::move(s));
    else readings::store_keeping_handle(doc.text_styles, std::move(s));
    return stored;
  });
}

}  // namespace drevanto::io::dxf::reader
