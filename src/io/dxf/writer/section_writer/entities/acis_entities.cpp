/*
 * Writes solid models and embedded curves into DXF records, either as SAT text groups or as binary
 * chunks. The modeler entities share one template that branches on the target release: below
 * AC1027 the model text goes straight into the entity, and from AC1027 its SAB bytes are queued in
 * `s.acds_records` under the entity handle. The section writer at the end turns that queue into
 * ACDSDATA, so it has to run after the entities that fill it. Text output passes through a fixed
 * chain of terminator, line wrapping, optional encoding and splitting into groups. Models whose
 * binary form does not read are noted in `s.models_left_empty`.
 */
#include "io/dxf/writer/section_writer/entities/acis_entities.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "entities/acis/dxf_text.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "io/dxf/writer/section_writer/entities/entity_head.hpp"

namespace drevanto::io::dxf::writer {

namespace {

constexpr std::string_view kTerminator = "End-of-ACIS-data";
constexpr std::size_t kWrapAt = 256;
constexpr std::size_t kMinPiece = 240;
constexpr std::size_t kGroupBytes = 2049;
constexpr std::size_t kBinaryChunk = 127;

// Lines at LF, a CR before it not included; no empty line after the final LF.
template <typename F>
void for_each_line(std::string_view text, F&& f) {
  // The callback gets views into `text`, so the buffer must not change during the walk. Empty
  // lines in the middle are passed on; "a\r\n\r\nb" gives "a", "" and "b".
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line = text.substr(pos, (lf == std::string_view::npos ? text.size() : lf) - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
  }
}

// `solid` adds the AcDb3dSolid subclass that only 3DSOLID carries; REGION and BODY end after the
// modeler geometry.
template <typename T>
WriteResult write_modeler(DxfSectionWriter& s, const T& e, std::string_view record, Handle owner, bool solid) {
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, record));
  DXF_TRY(write_entity_head(s, e.common, owner));
  DXF_TRY(w.write_string(100, "AcDbModelerGeometry"));
  // The two forms exclude each other: a release that gets the GUID placeholder here gets its model
  // through `acis_data_for_save` below, under the same handle.
  if (s.at_least(DxfVersion::AC1027)) {
    // The revision GUID as the drawing stores it (all zero when it holds none).
    DXF_TRY(w.write_bool(290, e.acis.revision.has_guid));
    DXF_TRY(w.write_string(2, e.acis.revision.guid_text()));
  } else {
    DXF_TRY(w.write_i16(70, 1));
    DXF_TRY(write_entity_acis_text(s, e.acis, e.common.handle, record));
  }
  // An entity without a history object still writes group 350, with handle 0.
  if (solid && s.at_least(DxfVersion::AC1021)) {
    DXF_TRY(w.write_string(100, "AcDb3dSolid"));
    DXF_TRY(w.write_handle(350, e.history_handle.value_or(0)));
  }
  // Only once the record is whole, so a record left out never leaves its model behind.
  if (s.at_least(DxfVersion::AC1027)) return acis_data_for_save(s, e.acis, e.common.handle);
  return {};
}

// Splits the data into groups of at most 127 bytes: 300 bytes become 127, 127 and 46. Empty data
// writes no group at all.
WriteResult write_binary_chunks(DxfTextWriter& w, std::int32_t code, std::span<const std::uint8_t> bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBinaryChunk)
    DXF_TRY(w.write_binary(code, bytes.subspan(at, std::min(kBinaryChunk, bytes.size() - at))));
  return {};
}

// The property records that follow each data schema. The group 90 values 2 to 5 are the indexes
// under which `write_acdsdata_section` writes the plain schemas, and the names in group 2 match
// their fields, so both places must change together. The first two records carry the index of the
// owning schema, the last two name its ID field instead.
WriteResult write_schema_properties(DxfTextWriter& w, std::int32_t index) {
  DXF_TRY(w.write_string(101, "ACDSRECORD"));
  DXF_TRY(w.write_i32(95, index));
  DXF_TRY(w.write_i32(90, 2));
  DXF_TRY(w.write_string(2, "AcDbDs::TreatedAsObjectData"));
  DXF_TRY(w.write_byte(280, 1));
  DXF_TRY(w.write_bool(291, true));
  DXF_TRY(w.write_string(101, "ACDSRECORD"));
  DXF_TRY(w.write_i32(95, index));
  DXF_TRY(w.write_i32(90, 3));
  DXF_TRY(w.write_string(2, "AcDbDs::Legacy"));
  DXF_TRY(w.write_byte(280, 1));
  DXF_TRY(w.write_bool(291, true));
  DXF_TRY(w.write_string(101, "ACDSRECORD"));
  DXF_TRY(w.write_string(1, "AcDbDs::ID"));
  DXF_TRY(w.write_i32(90, 4));
  DXF_TRY(w.write_string(2, "AcDs:Indexable"));
  DXF_TRY(w.write_byte(280, 1));
  DXF_TRY(w.write_bool(291, true));
  DXF_TRY(w.write_string(101, "ACDSRECORD"));
  DXF_TRY(w.write_string(1, "AcDbDs::ID"));
  DXF_TRY(w.write_i32(90, 5));
  DXF_TRY(w.write_string(2, "AcDbDs::HandleAttribute"));
  DXF_TRY(w.write_byte(280, 7));
  DXF_TRY(w.write_i16(282, 1));
  return {};
}

// Declares a handle field and a binary field. Their 280 codes, 10 and 15, come back in front of
// the matching values in each data record.
WriteResult write_data_schema(DxfTextWriter& w, std::int32_t index, std::string_view name, std::string_view field) {
  DXF_TRY(w.write_string(0, "ACDSSCHEMA"));
  DXF_TRY(w.write_i32(90, index));
  DXF_TRY(w.write_string(1, name));
  DXF_TRY(w.write_string(2, "AcDbDs::ID"));
  DXF_TRY(w.write_byte(280, 10));
  DXF_TRY(w.write_i32(91, 8));
  DXF_TRY(w.write_string(2, field));
  DXF_TRY(w.write_byte(280, 15));
  DXF_TRY(w.write_i32(91, 0));
  return write_schema_properties(w, index);
}

// A schema with a single field. Type 7 differs from the others in its group 91 value and in the
// extra group 284.
WriteResult write_plain_schema(DxfTextWriter& w, std::int32_t index, std::string_view name, std::string_view field,
                               std::uint8_t type) {
  DXF_TRY(w.write_string(0, "ACDSSCHEMA"));
  DXF_TRY(w.write_i32(90, index));
  DXF_TRY(w.write_string(1, name));
  DXF_TRY(w.write_string(2, field));
  DXF_TRY(w.write_byte(280, type));
  DXF_TRY(w.write_i32(91, type == 7 ? 1 : 0));
  if (type == 7) DXF_TRY(w.write_i16(284, 1));
  return {};
}

// As the CAD program writes embedded bits: the bits past the data in the last byte and one byte
// more hold its fill pattern 0xCC, and the size it gives counts the whole bytes of the data.
void pad_embedded_bits(io::dwg::EncodedEmbeddedEntity& enc) {
  // With 13 bits, `whole` is 2 and 5 bits of the last byte are used, so the mask is 0x07 and 0xCC
  // & 0x07 sets 0x04 there; a further 0xCC byte then makes three. The OR only sets bits, so the
  // pattern comes out exact only when the unused bits arrive as zero.
  constexpr std::uint8_t kFill = 0xCC;
  if (enc.bytes.empty()) return;
  const std::uint64_t whole = (enc.bit_count + 7) / 8;
  if (whole < enc.bytes.size()) enc.bytes.resize(static_cast<std::size_t>(whole));
  if (const unsigned used = static_cast<unsigned>(enc.bit_count % 8); used != 0 && whole == enc.bytes.size())
    enc.bytes.back() = static_cast<std::uint8_t>(enc.bytes.back() | (kFill & (0xFFu >> used)));
  enc.bytes.push_back(kFill);
}

}  // namespace

std::vector<std::string_view> wrap_sat_line(std::string_view line) {
  std::vector<std::string_view> out;
  const std::size_t n = line.size();
  if (n < kWrapAt) {
    out.push_back(line);
    return out;
  }
  std::size_t start = 0, last_blank = 0, prev_cut = 0;
  bool blank_seen = false;
  std::size_t i = 0;
  while (i < n) {
    // A counted string has the form "@5 hello": an at sign at the start of a token, the length,
    // one blank, then that many bytes. Blanks inside it must not become cut points, so the scan
    // jumps over the whole string.
    if (line[i] == '@' && (i == 0 || line[i - 1] == ' ')) {
      std::size_t j = 0;
      std::uint64_t v = 0;
      bool fits = true;
      while (i + 1 + j < n && line[i + 1 + j] >= '0' && line[i + 1 + j] <= '9') {
        const std::uint64_t d = static_cast<std::uint64_t>(line[i + 1 + j] - '0');
        // Tests before multiplying, so `v` never wraps. The digits of a count that does not fit
        // are still consumed, but the count is then taken as 0 and only the prefix is skipped.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) fits = false;
        else v = v * 10 + d;
        ++j;
      }
      if (!fits) v = 0;
      // Skip the string without letting a huge count wrap the position.
      const std::uint64_t skip = std::uint64_t{j} + 2;
      const std::uint64_t left = n - i;
      i = (v >= left || skip >= left - v) ? n : i + static_cast<std::size_t>(v + skip);
      continue;
    }
    if (line[i] == ' ') {
      last_blank = i;
      blank_seen = true;
    }
    // Once the scan is 240 bytes into a piece, it cuts at the latest blank seen, which may lie
    // before that point: blanks at 230 and 250 give a first piece of 230 bytes. Comparing with
    // `prev_cut` keeps a blank at position 0 from producing an empty piece.
    if (i - start >= kMinPiece && blank_seen && last_blank > prev_cut) {
      out.push_back(line.substr(start, last_blank - start));
      // The blank stays at the head of the next piece, so joining the pieces gives back the line
      // byte for byte.
      start = last_blank;
      prev_cut = last_blank;
      blank_seen = false;
    }
    ++i;
  }
  // The remainder may be of any length; a long line with no usable blank comes out whole here.
  out.push_back(line.substr(start));
  return out;
}

WriteResult write_acis_text(DxfTextWriter& w, const entities::AcisData& acis, bool* unreadable) {
  // `source` is only a view, so the converted text needs an owner that lives until it is copied
  // into `text`. Stored SAT text wins over binary data when both are present.
  std::string converted;
  std::string_view source;
  bool from_binary = false;
  if (!acis.sat_text.empty()) {
    source = acis.sat_text;
  } else if (!acis.sab_data.empty()) {
    if (auto r = entities::acis::SabReader::read_with_consumed(acis.sab_data)) {
      converted = entities::acis::SatWriter::write(r->document, entities::acis::SatLayout::CadProgram);
      source = converted;
      from_binary = true;
    }
    if (source.empty() && unreadable != nullptr) *unreadable = true;
  }
  if (source.empty()) return w.write_string(1, "");

  // Any terminator already there is taken off first, so that the text ends with exactly the one
  // added here.
  std::string text = entities::AcisData::strip_sat_terminator(source);
  text += kTerminator;
  text.push_back('\n');

  // Wrapping comes before encoding because `wrap_sat_line` looks for at signs, digits and blanks
  // in the plain text.
  bool long_line = false;
  for_each_line(text, [&](std::string_view l) { long_line = long_line || l.size() >= kWrapAt; });
  if (long_line) {
    std::string wrapped;
    wrapped.reserve(text.size() + text.size() / kMinPiece + 16);
    // The pieces are views into `text`, hence the separate buffer, which replaces it only after
    // the walk is over.
    for_each_line(text, [&](std::string_view l) {
      for (std::string_view piece : wrap_sat_line(l)) {
        wrapped += piece;
        wrapped.push_back('\n');
      }
    });
    text = std::move(wrapped);
  }
  if (acis.version == 1 || from_binary) text = entities::acis::encode_dxf_acis_text(text, true);

  bool wrote = false;
  WriteResult result;
  for_each_line(text, [&](std::string_view l) {
    // The walk cannot be stopped from inside, so after a failed write the remaining lines are
    // passed over and the first error is kept.
    if (!result) return;
    // The header line goes out without the blanks that some modelers leave at its end, as the
    // CAD program writes it.
    if (!wrote)
      while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
    wrote = true;
    // Up to 2049 bytes fit in one group 1. A longer line continues in groups 3: 5000 ASCII bytes
    // go out as 2049 under code 1, then 2049 and 902 under code 3.
    if (l.size() < kGroupBytes + 1) {
      result = w.write_string(1, l);
      return;
    }
    std::int32_t code = 1;
    while (!l.empty() && result) {
      std::size_t cut = std::min(kGroupBytes, l.size());
      // Never cut inside a UTF-8 character.
      while (cut > 0 && cut < l.size() && (static_cast<unsigned char>(l[cut]) & 0xC0) == 0x80) --cut;
      // If backing up over continuation bytes reaches 0, the text is not valid UTF-8 there; the
      // full length is taken so that the loop still advances.
      if (cut == 0) cut = std::min(kGroupBytes, l.size());
      // Nor between a caret and the character it escapes: the writer would end the piece with
      // a caret of its own.
      if (cut > 1 && cut < l.size() && l[cut - 1] == '^') --cut;
      result = w.write_string(code, l.substr(0, cut));
      l.remove_prefix(cut);
      code = 3;
    }
  });
  if (!result) return result;
  if (!wrote) return w.write_string(1, "");
  return {};
}

WriteResult write_entity_acis_text(DxfSectionWriter& s, const entities::AcisData& acis, Handle handle,
                                   std::string_view record) {
  bool unreadable = false;
  DXF_TRY(write_acis_text(s.w, acis, &unreadable));
  if (unreadable) s.models_left_empty.push_back({handle, std::string(record)});
  return {};
}

WriteResult write_object_acis_text(DxfSectionWriter& s, const entities::AcisData& acis) {
  bool unreadable = false;
  DXF_TRY(write_acis_text(s.w, acis, &unreadable));
  if (!unreadable) return {};
  const SectionState::ObjectInWriting& o = s.object_in_writing;
  const auto& notes = s.models_left_empty;
  // Looking at the last note is enough, because the notes of one object follow each other while it
  // is being written: two unreadable models in it leave one note. `object_in_writing` must
  // therefore be current when this is called.
  if (notes.empty() || !notes.back().object || notes.back().handle != o.handle)
    s.models_left_empty.push_back({o.handle, std::string(o.record), true});
  return {};
}

WriteResult acis_data_for_save(DxfSectionWriter& s, const entities::AcisData& acis, Handle handle) {
  // Existing SAB bytes are used without a parse. Otherwise the SAT text is parsed, stripped and
  // written as SAB, and a record is queued only if all of that succeeds.
  if (acis.is_sab && !acis.sab_data.empty()) {
    s.acds_records.emplace_back(handle, acis.sab_for_save());
    return {};
  }
  if (acis.sat_text.empty()) return {};
  // The section holds SAB bytes alone: a model that cannot become them leaves its record out,
  // reported, rather than written as an entity without its model.
  auto doc = entities::acis::SatParser::parse(acis.sat_text);
  if (!doc) return Unexpected(DxfError::invalid_format("its ACIS model does not parse, so ACDSDATA cannot hold it"));
  doc->strip_for_sab();
  auto bytes = entities::acis::SabWriter::write(*doc);
  if (!bytes) return Unexpected(DxfError::invalid_format("its ACIS model cannot be written as SAB for ACDSDATA"));
  s.acds_records.emplace_back(handle, std::move(*bytes));
  return {};
}

WriteResult write_embedded_entity(DxfTextWriter& w, DxfVersion version, std::int32_t code,
                                  const entities::EmbeddedEntity& e) {
  // Entities that carry a model branch off here and write SAT text for every `version`; only the
  // remaining kinds reach the bit encoder.
  if (const entities::EmbeddedAcis* a = e.acis()) {
    DXF_TRY(w.write_i32(code, a->type_code));
    DXF_TRY(w.write_i16(70, 1));
    return write_acis_text(w, a->acis);
  }
  // A region goes out as its model, not as its bits.
  if (const entities::Region* r = e.get<entities::Region>()) {
    DXF_TRY(w.write_i32(code, 37));
    DXF_TRY(w.write_i16(70, 1));
    return write_acis_text(w, r->acis);
  }
  // Re-encoded for the target release: spline and polyline bodies differ between releases.
  io::dwg::EncodedEmbeddedEntity enc =
      io::dwg::encode_embedded_entity(e, io::dwg::embedded_family_for(version), version);
  DXF_TRY(w.write_i32(code, enc.type_code));
  pad_embedded_bits(enc);
  // The added fill byte is left out of the size but is still written: 13 data bits are stored in
  // three bytes and announced as 16 bits.
  const std::uint64_t bits = enc.bytes.empty() ? 0 : static_cast<std::uint64_t>(enc.bytes.size() - 1) * 8;
  DXF_TRY(w.write_i32(90, static_cast<std::int32_t>(std::min<std::uint64_t>(bits, std::numeric_limits<std::int32_t>::max()))));
  return write_binary_chunks(w, 310, enc.bytes);
}

WriteResult write_acdsdata_section(DxfSectionWriter& s) {
  // The list is taken over before anything is written, so it ends up empty even when a later write
  // fails. The explicit clear is needed because a moved-from vector has no guaranteed content.
  auto records = std::move(s.acds_records);
  s.acds_records.clear();
  if (records.empty()) return {};
  DxfTextWriter& w = s.w;
  DXF_TRY(w.write_string(0, "SECTION"));
  DXF_TRY(w.write_string(2, "ACDSDATA"));
  DXF_TRY(w.write_i16(70, 2));
  DXF_TRY(w.write_i16(71, 2));
  // The second argument is the index other records refer to, so order and numbers are fixed: 1 is
  // the schema named by each data record below, and 2 to 5 are those named in
  // `write_schema_properties`.
  DXF_TRY(write_data_schema(w, 0, "AcDb_Thumbnail_Schema", "Thumbnail_Data"));
  DXF_TRY(write_data_schema(w, 1, "AcDb3DSolid_ASM_Data", "ASM_Data"));
  DXF_TRY(write_plain_schema(w, 2, "AcDbDs::TreatedAsObjectDataSchema", "AcDbDs::TreatedAsObjectData", 1));
  DXF_TRY(write_plain_schema(w, 3, "AcDbDs::LegacySchema", "AcDbDs::Legacy", 1));
  DXF_TRY(write_plain_schema(w, 4, "AcDbDs::IndexedPropertySchema", "AcDs:Indexable", 1));
  DXF_TRY(write_plain_schema(w, 5, "AcDbDs::HandleAttributeSchema", "AcDbDs::HandleAttribute", 7));
  for (const auto& [handle, bytes] : records) {
    DXF_TRY(w.write_string(0, "ACDSRECORD"));
    DXF_TRY(w.write_i32(90, 1));
    DXF_TRY(w.write_string(2, "AcDbDs::ID"));
    DXF_TRY(w.write_byte(280, 10));
    // This handle is the one link between the model bytes and their entity, which itself holds
    // only the placeholder.
    DXF_TRY(w.write_handle(320, handle));
    DXF_TRY(w.write_string(2, "ASM_Data"));
    DXF_TRY(w.write_byte(280, 15));
    // The size here counts bytes, unlike the bit count in `write_embedded_entity`.
    DXF_TRY(w.write_i32(94, static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), std::numeric_limits<std::int32_t>::max()))));
    DXF_TRY(write_binary_chunks(w, 310, bytes));
  }
  return w.write_string(0, "ENDSEC");
}

WriteResult write_solid_3d(DxfSectionWriter& s, const entities::Solid3D& e, Handle owner) {
  return write_modeler(s, e, "3DSOLID", owner, true);
}
WriteResult write_region(DxfSectionWriter& s, const entities::Region& e, Handle owner) {
  return write_modeler(s, e, "REGION", owner, false);
}
WriteResult write_body(DxfSectionWriter& s, const entities::Body& e, Handle owner) {
  return write_modeler(s, e, "BODY", owner, false);
}

}  // namespace drevanto::io::dxf::writer
