/*
 * Reads the fixed-layout start of a drawing: region bounds, table descriptors and header
 * variables. read_header checks the signature, the variable count, the CRC and the sentinel before
 * it takes any of these, since the count decides where the CRC lies. It collects the descriptors
 * by offset, then has read_header_variables run once through the variable block, where position
 * alone tells one variable from another. Current layer, style and linetype come out as table
 * indexes, to be turned into names once the tables are read.
 */
#include "io/dwg/r12/r12_header.hpp"

#include <algorithm>
#include <charconv>

#include "io/dxf/code_page/text_escapes.hpp"

namespace drevanto::io::dwg::r12 {
namespace {

// A descriptor is ten bytes. The first five follow one another from 0x2C to 0x5D; the others lie
// inside the variable block, where the sequential reader skips them.
constexpr std::array<std::size_t, kTableCount> kDescriptorOffsets = {0x2C,  0x36,  0x40,  0x4A,  0x54,
                                                                     0x3EF, 0x500, 0x512, 0x522, 0x69F};

std::string hex_lower(std::size_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, r.ptr);
}

// Field readers of the header-variable block; every read advances by the field's width.
struct HeaderReader {
  ByteCursor c;
  TextEncoding encoding;

  void real(double& v) { v = c.f64(); }
  void i16(std::int16_t& v) { v = c.i16(); }
  void flag(bool& v) { v = c.u16() != 0; }
  void byte_flag(bool& v) { v = c.u8() != 0; }
  // The byte is unsigned, so 0xFF becomes 255 and not -1.
  void byte_number(std::int16_t& v) { v = c.u8(); }
  void point2(Vector2& p) {
    p.x = c.f64();
    p.y = c.f64();
  }
  void point3(Vector3& p) {
    p.x = c.f64();
    p.y = c.f64();
    p.z = c.f64();
  }
  // Whole days, then milliseconds of the day as a fraction: 43200000 ms adds 0.5.
  void date(double& v) {
    const auto days = c.i32();
    const auto ms = c.i32();
    v = static_cast<double>(days) + static_cast<double>(ms) / 86400000.0;
  }
  void colour(Color& v) { v = Color::from_index(c.i16()); }
  void text(std::string& v, std::size_t n) {
    // The field takes its full width whatever the length of the string, so the next variable stays
    // in place. Bytes are decoded to text first, because the escapes are looked for in the decoded
    // text.
    const auto field = c.bytes(n);
    const auto raw = up_to_nul(field);
    v = io::dxf::decode_cif_escapes(io::dxf::decode_mif_escapes(decode_bytes(encoding, raw)));
  }
};

// The cursor must start at 0x5E. The sequence of reads and skips is the layout itself: when a
// stretch is skipped, its length has to match exactly, and a new read inside one must shorten the
// skip by the same width.
Result<void> read_header_variables(HeaderReader& r, document::HeaderVariables& h, std::array<std::int16_t, 5>& idx,
                                   std::int16_t& dimstyle_index, std::uint16_t variable_count) {
  auto& c = r.c;
  r.point3(h.insbase);
  r.flag(h.plinegen);
  r.point3(h.extmin);
  r.point3(h.extmax);
  r.point2(h.limmin);
  r.point2(h.limmax);
  c.skip(96);
  r.flag(h.orthomode);
  r.flag(h.regenmode);
  r.flag(h.fillmode);
  r.flag(h.qtextmode);
  r.i16(h.dragmode);
  r.real(h.ltscale);
  r.real(h.textsize);
  r.real(h.tracewid);
  // Index 0 is the current layer, 1 the text style and 2 the linetype; name_current_records relies
  // on these slots.
  r.i16(idx[0]);
  c.skip(10);
  r.flag(h.psltscale);
  r.i16(h.treedepth);
  c.skip(10);
  r.i16(h.lunits);
  r.i16(h.luprec);
  c.skip(18);
  r.real(h.sketchinc);
  r.real(h.filletrad);
  r.i16(h.aunits);
  r.i16(h.auprec);
  r.i16(idx[1]);
  h.osmode = c.i16();
  r.i16(h.attmode);
  r.text(h.menu, 15);
  for (double* v : {&h.dimscale, &h.dimasz, &h.dimexo, &h.dimdli, &h.dimexe, &h.dimtp, &h.dimtm, &h.dimtxt,
                    &h.dimcen, &h.dimtsz})
    r.real(*v);
  for (bool* v : {&h.dimtol, &h.dimlim, &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2}) r.byte_flag(*v);
  r.byte_number(h.dimtad);
  r.byte_flag(h.limcheck);
  c.skip(46);
  r.real(h.elevation);
  r.real(h.thickness);
  c.skip(170);
  r.flag(h.blipmode);
  r.byte_number(h.dimzin);
  r.real(h.dimrnd);
  r.real(h.dimdle);
  r.text(h.dimblk, 33);
  c.skip(2);
  r.i16(h.coords);
  r.colour(h.cecolor);
  r.i16(idx[2]);
  r.date(h.tdcreate);
  r.date(h.tdupdate);
  r.date(h.tdindwg);
  r.date(h.tdusrtimer);
  r.flag(h.usrtimer);
  c.skip(2);
  // Stored as a word but kept as 0 or 1, whatever non-zero value the file holds.
  h.skpoly = c.u16() != 0 ? 1 : 0;
  c.skip(14);
  r.real(h.angbase);
  r.i16(h.angdir);
  r.i16(h.pdmode);
  r.real(h.pdsize);
  r.real(h.plinewid);
  for (std::int16_t* v : {&h.useri1, &h.useri2, &h.useri3, &h.useri4, &h.useri5}) r.i16(*v);
  for (double* v : {&h.userr1, &h.userr2, &h.userr3, &h.userr4, &h.userr5}) r.real(*v);
  r.byte_flag(h.dimalt);
  r.byte_number(h.dimaltd);
  r.byte_flag(h.dimaso);
  r.byte_flag(h.dimsho);
  r.text(h.dimpost, 16);
  r.text(h.dimapost, 16);
  // A checkpoint on the widths above. If a read or skip were changed, this stops the decoding
  // before shifted bytes are taken for variables.
  if (c.pos() != 0x3C5) return std::unexpected(format_error("AC1009 header layout error at " + hex_lower(c.pos())));
  r.real(h.dimaltf);
  r.real(h.dimlfac);
  r.i16(h.splinesegs);
  r.flag(h.splframe);
  r.flag(h.attreq);
  r.flag(h.attdia);
  r.real(h.chamfera);
  r.real(h.chamferb);
  r.flag(h.mirrtext);
  c.skip(10);  // UCS descriptor
  // Numbers 1 to 44 are turned into a name; 0 or 45 and up give ANSI_1252.
  const auto code_page = c.u16();
  h.dwgcodepage = (code_page >= 1 && code_page <= 44) ? std::string(io::dxf::dwg_code_page_name(code_page))
                                                      : std::string("ANSI_1252");
  r.point3(h.ucsorg);
  r.point3(h.ucsxdir);
  r.point3(h.ucsydir);
  c.skip(24);
  r.real(h.lenslength);
  r.real(h.viewtwist);
  c.skip(18);
  r.byte_flag(h.dimtofl);
  r.text(h.dimblk1, 33);
  r.text(h.dimblk2, 33);
  if (c.pos() != 0x4C0) return std::unexpected(format_error("AC1009 VPORT layout error at " + hex_lower(c.pos())));
  r.byte_flag(h.dimsah);
  r.byte_flag(h.dimtix);
  r.byte_flag(h.dimsoxd);
  r.real(h.dimtvp);
  c.skip(33);
  c.skip(2);
  // High byte first, unlike the little-endian numbers read directly in read_header.
  h.handseed = c.be(8);
  for (std::int16_t* v : {&h.surfu, &h.surfv, &h.surftype, &h.surftab1, &h.surftab2}) r.i16(*v);
  c.skip(10);  // VPORT descriptor
  c.skip(2);
  r.i16(h.splinetype);
  c.skip(2);
  r.i16(idx[3]);
  c.skip(10);  // APPID descriptor
  r.flag(h.worldview);
  // The descriptor at 0x522 fills the last ten of these bytes, which run from 0x51E to 0x52B.
  c.skip(14);  // holds the DIMSTYLE descriptor
  // -1 means that no named dimension style is current, so the value must stay signed.
  r.i16(dimstyle_index);
  c.skip(3);
  r.colour(h.dimclrd);
  r.colour(h.dimclre);
  r.colour(h.dimclrt);
  r.i16(h.shadedge);
  r.i16(h.shadedif);
  c.skip(164);
  r.real(h.dimtfac);
  r.point3(h.pucsorg);
  r.point3(h.pucsxdir);
  r.point3(h.pucsydir);
  r.i16(idx[4]);
  r.flag(h.tilemode);
  r.flag(h.plimcheck);
  c.skip(2);
  r.point3(h.pextmin);
  r.point3(h.pextmax);
  r.point2(h.plimmin);
  r.point2(h.plimmax);
  r.point3(h.pinsbase);
  if (c.pos() != 0x69F) return std::unexpected(format_error("AC1009 VX layout error at " + hex_lower(c.pos())));
  c.skip(10);  // VX descriptor
  r.i16(h.maxactvp);
  r.real(h.dimgap);
  r.real(h.pelevation);
  // The one variable that a count of 205 adds to 204. With 204 the member keeps its default, and
  // reading it would run past the end of the block.
  if (variable_count == 205) r.flag(h.visretain);
  // The cursor ends at the CRC; a shorter block would be our own layout fault.
  if (c.failed()) return std::unexpected(format_error("AC1009 header layout error at " + hex_lower(c.pos())));
  return {};
}

}  // namespace

Result<R12Header> read_header(std::span<const std::uint8_t> file) {
  // The size test comes first so that the bytes after it can be indexed. Both AC1009 and AD1009
  // are accepted.
  if (file.size() < kMinFileSize || file[0] != 'A' || (file[1] != 'C' && file[1] != 'D') ||
      !std::equal(file.begin() + 2, file.begin() + 6, "1009"))
    return std::unexpected(format_error("Invalid AC1009 header"));
  R12Header out;
  ByteCursor head(file);
  head.skip(0x11);
  out.variable_count = head.u16();
  // Must be settled before the CRC, whose offset depends on it.
  if (out.variable_count != 204 && out.variable_count != 205)
    return std::unexpected(
        format_error("Unsupported AC1009 header variable count: " + std::to_string(out.variable_count)));
  const std::size_t crc_at = header_crc_offset(out.variable_count);
  const std::uint16_t stored = static_cast<std::uint16_t>(file[crc_at] | (file[crc_at + 1] << 8));
  if (crc16(file.first(crc_at)) != stored) return std::unexpected(format_error("AC1009 header CRC mismatch"));
  // The sentinel starts right after the two CRC bytes, so the header ends 2 + 16 = 18 bytes past
  // the CRC offset.
  if (16 > file.size() - (crc_at + 2) || !std::equal(kEntitySentinel.begin(), kEntitySentinel.end(), file.begin() + crc_at + 2))
    return std::unexpected(format_error("Missing AC1009 entity sentinel"));
  out.header_end = crc_at + 18;
  out.format_byte = file[0x0B];

  // The view stops before the CRC: a variable read too far fails instead of picking up CRC or
  // sentinel bytes.
  const auto header = file.first(crc_at);
  // Six 32-bit values from 0x14 end at 0x2C, where the first table descriptor begins.
  ByteCursor c(header, 0x14);
  out.entity_start = c.u32();
  out.entity_end = c.u32();
  out.block_start = c.u32();
  // The top two bits are not part of the size: 0x40000100 means 0x100 bytes.
  out.block_size = c.u32() & 0x3FFFFFFF;
  out.extra_start = c.u32();
  out.extra_size = c.u32() & 0x3FFFFFFF;
  for (std::size_t i = 0; i < kTableCount; ++i) {
    ByteCursor d(header, kDescriptorOffsets[i]);
    auto& t = out.tables[i];
    t.record_size = d.u16();
    t.count = d.u16();
    d.skip(2);
    t.start = d.u32();
    // Multiplied in 64 bits, as 65535 * 65535 = 4294836225 does not fit a 32-bit int. A table
    // without records is not checked, so its start may hold anything.
    const std::uint64_t size = std::uint64_t{t.record_size} * t.count;
    if (t.count != 0 && (t.record_size == 0 || t.start > file.size() || size > file.size() - t.start))
      return std::unexpected(format_error("AC1009 table exceeds file bounds"));
  }

  // Fetched ahead by offset because texts such as the menu name come earlier in the block than the
  // code page and need the encoding to be decoded.
  const std::uint16_t code_page = static_cast<std::uint16_t>(file[0x3F9] | (file[0x3FA] << 8));
  // The same encoding the records get from the code page's name: ASCII and UTF-8 name none.
  HeaderReader r{ByteCursor(header, 0x5E), encoding_for_code_page(io::dxf::dwg_code_page_name(code_page))};
  if (auto ok = read_header_variables(r, out.variables, out.table_indexes, out.dimstyle_index, out.variable_count); !ok)
    return std::unexpected(ok.error());

  // Equal start and end pass, so a drawing without entities is valid.
  if (out.entity_start < out.header_end || out.entity_end < out.entity_start || out.entity_end > file.size())
    return std::unexpected(format_error("Invalid AC1009 entity bounds"));
  return out;
}

}  // namespace drevanto::io::dwg::r12
