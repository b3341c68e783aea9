/*
 * Decodes symbol table records by walking a per-table list of field specs over the bytes of each
 * record. A table's bytes come from its descriptor through `check_table_bounds` and can then be
 * read in two ways: names only, with no CRC check, or in full with size, CRC and layout verified.
 * LAYER records hold linetypes as indexes, so the linetype names must be known before the full
 * read of that table. `collect_table_names` turns the decoded records into lists whose positions
 * equal the stored indexes.
 */
#include "io/dwg/r12/r12_tables.hpp"

#include <cmath>

#include "io/dxf/code_page/text_escapes.hpp"

namespace drevanto::io::dwg::r12 {
namespace {

enum class Field : std::uint8_t {
  U8,
  I16,
  U16,
  U32,
  Real,
  Angle,
  Text,            // width in `width`
  LinetypeIndex,   // i16 resolved in the linetype names
  I16Swap12,       // i16 with the values 1 and 2 exchanged
  DashCount,       // u8 at most 12; the count of the dash reals that follow
  Dashes,          // 12 reals, the first `dash count` of them written
};

// One stored field and the group code its value is written under. `width` counts only for Text;
// the other kinds have a fixed size.
struct FieldSpec {
  Field kind;
  std::int16_t code;
  std::uint8_t width = 0;
};

using F = Field;
// These lists follow the stored byte order, not the order of the group codes. Each covers what
// lies between the common 35-byte start (flags, name, two skipped bytes) and the 2-byte CRC. For
// BLOCK that is 4 + 2 + 2 = 8 bytes, and 35 + 8 + 2 gives the 45 in `kLayouts`. A change to a list
// must keep that sum.
constexpr FieldSpec kBlock[] = {{F::U32, 90}, {F::I16, 91}, {F::I16, 92}};
constexpr FieldSpec kLayer[] = {{F::I16, 62}, {F::LinetypeIndex, 6}};
constexpr FieldSpec kStyle[] = {{F::Real, 40}, {F::Real, 41},     {F::Angle, 50},    {F::U8, 71},
                                {F::Real, 42}, {F::Text, 3, 64}, {F::Text, 4, 64}};
// DashCount must stand before Dashes, because the count read there limits how many dashes are
// written.
constexpr FieldSpec kLtype[] = {{F::Text, 3, 48}, {F::U8, 72}, {F::DashCount, 73}, {F::Real, 40}, {F::Dashes, 49}};
constexpr FieldSpec kView[] = {{F::Real, 40}, {F::Real, 10}, {F::Real, 20}, {F::Real, 41}, {F::Real, 11},
                               {F::Real, 21}, {F::Real, 31}, {F::I16, 90},  {F::Real, 12}, {F::Real, 22},
                               {F::Real, 32}, {F::I16, 71},  {F::Real, 42}, {F::Real, 43}, {F::Real, 44},
                               {F::Angle, 50}};
constexpr FieldSpec kUcs[] = {{F::Real, 10}, {F::Real, 20}, {F::Real, 30}, {F::Real, 11}, {F::Real, 21},
                              {F::Real, 31}, {F::Real, 12}, {F::Real, 22}, {F::Real, 32}};
constexpr FieldSpec kVport[] = {
    {F::Real, 10}, {F::Real, 20}, {F::Real, 11}, {F::Real, 21}, {F::Real, 17},  {F::Real, 27},
    {F::Real, 37}, {F::Real, 16}, {F::Real, 26}, {F::Real, 36}, {F::Angle, 51}, {F::Real, 40},
    {F::Real, 12}, {F::Real, 22}, {F::Real, 41}, {F::Real, 42}, {F::Real, 43},  {F::Real, 44},
    {F::I16, 71},  {F::I16, 72},  {F::I16, 73},  {F::I16Swap12, 74}, {F::I16, 75}, {F::I16, 76},
    {F::I16, 77},  {F::I16, 78},  {F::Angle, 50}, {F::Real, 13}, {F::Real, 23}, {F::Real, 14},
    {F::Real, 24}, {F::Real, 15}, {F::Real, 25}};
constexpr FieldSpec kDimstyle[] = {
    {F::Real, 40},   {F::Real, 41},   {F::Real, 42},   {F::Real, 43},   {F::Real, 44},   {F::Real, 45},
    {F::Real, 46},   {F::Real, 47},   {F::Real, 48},   {F::Real, 140},  {F::Real, 141},  {F::Real, 142},
    {F::Real, 143},  {F::Real, 144},  {F::Real, 145},  {F::U8, 71},     {F::U8, 72},     {F::U8, 73},
    {F::U8, 74},     {F::U8, 75},     {F::U8, 76},     {F::U8, 77},     {F::U8, 78},     {F::U8, 170},
    {F::U8, 171},    {F::U8, 172},    {F::U8, 173},    {F::U8, 174},    {F::U8, 175},    {F::Text, 3, 16},
    {F::Text, 4, 16}, {F::Text, 5, 16}, {F::Text, 6, 16}, {F::Text, 7, 66}, {F::I16, 176}, {F::I16, 177},
    {F::I16, 178},   {F::U8, 288},    {F::Real, 146},  {F::Real, 147}};
constexpr FieldSpec kVx[] = {{F::U16, 90}, {F::I16, 91}, {F::I16, 92}};

struct TableLayout {
  std::uint16_t record_size;
  std::span<const FieldSpec> fields;
};

// Descriptor order; sizes include the record's CRC.
constexpr std::array<TableLayout, kTableCount> kLayouts = {{{45, kBlock},
                                                            {41, kLayer},
                                                            {198, kStyle},
                                                            {191, kLtype},
                                                            {153, kView},
                                                            {109, kUcs},
                                                            {253, kVport},
                                                            {37, {}},
                                                            {324, kDimstyle},
                                                            {43, kVx}}};

std::string record_type(TableId t) {
  return t == TableId::Block ? std::string("BLOCK_RECORD") : std::string(kTableNames[static_cast<std::size_t>(t)]);
}

// The field is cut at its NUL before decoding, so leftover bytes behind the name never reach the
// text; escapes are then resolved on the decoded text.
std::string table_text(const TextEncoding& enc, std::span<const std::uint8_t> field) {
  return io::dxf::decode_cif_escapes(decode_bytes(enc, up_to_nul(field)));
}

// Appends one pair per field, or one per used slot for Dashes. It does not look at the cursor's
// failure flag: a read past the end gives zeros here, and the caller must check `failed()`
// afterwards.
Result<void> read_fields(ByteCursor& c, std::span<const FieldSpec> fields, EntityRecord& rec,
                         const std::vector<std::string>& linetypes, const TextEncoding& enc) {
  // A NaN or infinity fails the whole table here, unlike `push_stored_real`, which replaces it
  // with 0.
  const auto finite = [](double v) -> Result<double> {
    if (!std::isfinite(v)) return std::unexpected(format_error("Non-finite AC1009 table number"));
    return v;
  };
  std::uint8_t dashes = 0;
  for (const auto& f : fields) {
    switch (f.kind) {
      case F::U8: rec.push_int(f.code, c.u8()); break;
      case F::I16: rec.push_int(f.code, c.i16()); break;
      case F::U16: rec.push_int(f.code, c.u16()); break;
      case F::U32: rec.push_int(f.code, c.u32()); break;
      case F::Real:
      case F::Angle: {
        auto v = finite(c.f64());
        if (!v) return std::unexpected(v.error());
        // A stored 1.5707963 (a quarter turn) is written as about 90.
        rec.push_real(f.code, f.kind == F::Angle ? *v * kDegreesPerRadian : *v);
        break;
      }
      case F::Text: rec.push_text(f.code, table_text(enc, c.bytes(f.width))); break;
      case F::LinetypeIndex: {
        auto name = resolve_linetype_index(linetypes, c.i16());
        if (!name) return std::unexpected(name.error());
        rec.push_text(f.code, std::move(*name));
        break;
      }
      case F::I16Swap12: {
        const auto v = c.i16();
        // Values other than 1 and 2 pass through unchanged.
        rec.push_int(f.code, v == 1 ? 2 : v == 2 ? 1 : v);
        break;
      }
      case F::DashCount:
        dashes = c.u8();
        // The record has room for exactly 12 dashes, so a larger count cannot be true.
        if (dashes > 12) return std::unexpected(format_error("Invalid AC1009 linetype dash count"));
        rec.push_int(f.code, dashes);
        break;
      case F::Dashes:
        // Slots past the dash count are unused and may hold anything, so only the used ones are
        // checked and written.
        for (std::uint8_t i = 0; i < 12; ++i) {
          // Unused slots are still read to move the cursor over all 96 bytes; with 3 dashes, slots
          // 3 to 11 are read and dropped. Stopping early would leave bytes over and trip the
          // caller's layout check.
          const double v = c.f64();
          if (i >= dashes) continue;
          auto ok = finite(v);
          if (!ok) return std::unexpected(ok.error());
          rec.push_real(f.code, *ok);
        }
        break;
    }
  }
  return {};
}

}  // namespace

Result<std::span<const std::uint8_t>> check_table_bounds(std::span<const std::uint8_t> file,
                                                         const R12TableDescriptor& d) {
  if (d.count == 0) return std::span<const std::uint8_t>{};
  if (d.start <= 15) return std::unexpected(format_error("AC1009 table begins before file"));
  // Widened before multiplying: two 16-bit operands would be promoted to int, which 65535 * 65535
  // overflows.
  const std::uint64_t size = std::uint64_t{d.record_size} * d.count;
  // The start is tested first so that the subtraction after it cannot wrap around.
  if (d.start > file.size() || size > file.size() - d.start)
    return std::unexpected(format_error("AC1009 table exceeds file bounds"));
  return file.subspan(d.start, static_cast<std::size_t>(size));
}

// Lenient by design of its checks: record sizes other than the expected one are accepted if above
// 36, which keeps the 33 bytes read inside each record and the divisor nonzero. Data shorter than
// the count promises gives fewer records, not an error.
std::vector<EntityRecord> read_table_names(TableId table, std::span<const std::uint8_t> data,
                                           const R12TableDescriptor& d, const TextEncoding& encoding) {
  std::vector<EntityRecord> out;
  if (d.count == 0 || d.record_size <= 36) return out;
  const std::size_t n = std::min<std::size_t>(d.count, data.size() / d.record_size);
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    EntityRecord rec{record_type(table), {}};
    auto name = table_text(encoding, data.subspan(i * d.record_size + 1, 32));
    if (table == TableId::Block) name = block_record_name(std::move(name), i);
    rec.push_text(2, std::move(name));
    out.push_back(std::move(rec));
  }
  return out;
}

// Strict counterpart of the names pass: the first bad record fails the whole table. `data` must be
// exactly count times record size bytes, as `check_table_bounds` returns for the same descriptor.
Result<std::vector<EntityRecord>> read_table_records(TableId table, std::span<const std::uint8_t> data,
                                                     const R12TableDescriptor& d,
                                                     const std::vector<std::string>& linetype_names,
                                                     const TextEncoding& encoding) {
  const auto ti = static_cast<std::size_t>(table);
  const std::string name(kTableNames[ti]);
  std::vector<EntityRecord> out;
  if (d.count == 0) return out;
  const auto& layout = kLayouts[ti];
  if (d.record_size != layout.record_size)
    return std::unexpected(
        format_error("Unsupported AC1009 " + name + " record size " + std::to_string(d.record_size)));
  if (data.size() != std::size_t{d.count} * d.record_size)
    return std::unexpected(format_error("AC1009 " + name + " table length mismatch"));
  out.reserve(d.count);
  for (std::size_t n = 0; n < d.count; ++n) {
    const auto bytes = data.subspan(n * d.record_size, d.record_size);
    const auto body = bytes.first(d.record_size - 2u);
    // The CRC sits in the last two bytes, low byte first, and covers everything before them.
    const auto stored = static_cast<std::uint16_t>(bytes[d.record_size - 2u] | (bytes[d.record_size - 1u] << 8));
    if (crc16(body) != stored)
      return std::unexpected(format_error("AC1009 " + name + " record " + std::to_string(n) + " CRC mismatch"));
    // The cursor sees only the body, so a field list that is too long fails instead of reading the
    // CRC as data.
    ByteCursor c(body);
    EntityRecord rec{record_type(table), {}};
    auto flags = c.u8();
    // Exchanges bits 0 and 2 of the STYLE flags and keeps the rest: 0x01 becomes 0x04, 0x04
    // becomes 0x01, and 0x05 stays as it is.
    if (table == TableId::Style) flags = static_cast<std::uint8_t>((flags & ~0x05u) | ((flags & 1u) << 2) | ((flags >> 2) & 1u));
    auto rec_name = table_text(encoding, c.bytes(32));
    // Uses the record's position, as the names pass does, so both give a block the same name.
    if (table == TableId::Block) rec_name = block_record_name(std::move(rec_name), n);
    rec.push_text(2, std::move(rec_name));
    rec.push_int(70, flags);
    c.skip(2);
    if (auto ok = read_fields(c, layout.fields, rec, linetype_names, encoding); !ok) return std::unexpected(ok.error());
    if (c.failed()) return std::unexpected(format_error("Truncated AC1009 table record"));
    // Every byte of the body must be consumed. For LAYER that is 1 + 32 + 2 + 4 = 39, the record
    // size of 41 less the CRC.
    if (c.remaining() != 0) return std::unexpected(format_error("AC1009 " + name + " record layout mismatch"));
    out.push_back(std::move(rec));
  }
  return out;
}

// The special values are tested before the range check, which would otherwise reject -1 and -2.
// Other negative values, such as -3, are errors.
Result<std::string> resolve_linetype_index(const std::vector<std::string>& names, std::int16_t index) {
  if (index == 0x7FFF || index == -1) return std::string("BYLAYER");
  if (index == 0x7FFE || index == -2) return std::string("BYBLOCK");
  if (index < 0 || static_cast<std::size_t>(index) >= names.size())
    return std::unexpected(format_error("Invalid AC1009 linetype index " + std::to_string(index)));
  return names[static_cast<std::size_t>(index)];
}

R12TableNames collect_table_names(const TableRecords& tables) {
  const auto names = [&](TableId t) {
    std::vector<std::string> out;
    const auto& list = tables[static_cast<std::size_t>(t)];
    out.reserve(list.size());
    for (const auto& r : list) {
      const auto* v = r.find(2);
      // A record without a name still takes a slot; leaving it out would shift all later indexes.
      out.push_back(v ? *v : std::string());
    }
    return out;
  };
  // Filled by position, so this must follow the member order of `R12TableNames`, which differs
  // from the descriptor order.
  return {names(TableId::Layer), names(TableId::Ltype),    names(TableId::Style),
          names(TableId::Block), names(TableId::Dimstyle), names(TableId::Appid)};
}

// After this, index 0 resolves in all six lists. A list that has entries is left alone even if the
// default name is not among them.
R12TableNames ensure_default_records(R12TableNames n) {
  const auto fill = [](std::vector<std::string>& v, const char* name) {
    if (v.empty()) v.emplace_back(name);
  };
  fill(n.layers, "0");
  fill(n.linetypes, "CONTINUOUS");
  fill(n.text_styles, "STANDARD");
  fill(n.blocks, "*MODEL_SPACE");
  fill(n.dim_styles, "STANDARD");
  fill(n.applications, "ACAD");
  return n;
}

// Only an asterisk plus one capital letter counts as anonymous: "*D" at index 7 becomes "*D7",
// while "*MODEL_SPACE" and "*d" stay unchanged.
std::string block_record_name(std::string stored, std::size_t index) {
  if (stored.size() == 2 && stored[0] == '*' && stored[1] >= 'A' && stored[1] <= 'Z') stored += std::to_string(index);
  return stored;
}

}  // namespace drevanto::io::dwg::r12
