/*
 * Turns a proxy's data into a list of DXF groups and back. One table, looked up by group code,
 * decides for both directions how a value is filed and which entry kind carries it. Values are
 * spread over three sequences read side by side: codes and numbers in the main bits, texts in the
 * string bits, handles in the reference list. Decoding encodes its own result again and compares,
 * so a change to one direction must be matched in the other.
 */
#include "io/dwg/proxy_dxf_form/proxy_dxf_form.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "types/utf8.hpp"

namespace drevanto::io::dwg {

namespace {

using objects::XRecordEntry;
using objects::XRecordValueKind;

// The proxy's own class number opens its data in this form.
constexpr std::int32_t kProxyClassNumber = 499;

// How the data files a group's value, by its code.
enum class Form : std::uint8_t { None, Text, Point, Real, Short, Byte, Flag, Long, Reference };

// The range includes both ends. The kind works both ways: reading builds entries of it, and
// encoding refuses a group that comes as another kind, such as code 70 given as a double.
struct CodeForm {
  std::int16_t first;
  std::int16_t last;
  Form form;
  XRecordValueKind kind;  // the entry a value of the form is given as
};

// A point files its three coordinates under its first code. Codes outside the table (handles
// other than references, binary data, 64-bit integers, extended data) have no known form.
constexpr CodeForm kCodeForms[] = {
    {1, 4, Form::Text, XRecordValueKind::Text},          {6, 9, Form::Text, XRecordValueKind::Text},
    {10, 18, Form::Point, XRecordValueKind::Point},      {38, 59, Form::Real, XRecordValueKind::Double},
    {60, 79, Form::Short, XRecordValueKind::Int16},      {90, 99, Form::Long, XRecordValueKind::Int32},
    {100, 100, Form::Text, XRecordValueKind::Text},      {110, 112, Form::Point, XRecordValueKind::Point},
    {140, 149, Form::Real, XRecordValueKind::Double},    {170, 179, Form::Short, XRecordValueKind::Int16},
    {210, 210, Form::Point, XRecordValueKind::Point},    {270, 279, Form::Short, XRecordValueKind::Int16},
    {280, 289, Form::Byte, XRecordValueKind::Byte},      {290, 299, Form::Flag, XRecordValueKind::Bool},
    {300, 309, Form::Text, XRecordValueKind::Text},      {330, 369, Form::Reference, XRecordValueKind::Handle},
    {370, 389, Form::Short, XRecordValueKind::Int16},    {400, 409, Form::Short, XRecordValueKind::Int16},
    {410, 419, Form::Text, XRecordValueKind::Text},      {420, 429, Form::Long, XRecordValueKind::Int32},
    {430, 439, Form::Text, XRecordValueKind::Text},      {440, 459, Form::Long, XRecordValueKind::Int32},
    {460, 469, Form::Real, XRecordValueKind::Double},    {470, 479, Form::Text, XRecordValueKind::Text},
};

// The ranges do not overlap, so the order of the table does not matter. A code in a gap, such as 5
// or 320, gives null, and both directions then give up on the whole record.
const CodeForm* form_of(std::int32_t code) {
  for (const CodeForm& f : kCodeForms)
    if (code >= f.first && code <= f.last) return &f;
  return nullptr;
}

// The tests run from the highest range down, so 345 fails the first two and is a hard pointer.
// Only codes 330 to 369 get here, since the table gives no other code the reference form.
objects::ReferenceKind reference_kind(std::int32_t code) {
  if (code >= 360) return objects::ReferenceKind::HardOwner;
  if (code >= 350) return objects::ReferenceKind::SoftOwner;
  if (code >= 340) return objects::ReferenceKind::HardPointer;
  return objects::ReferenceKind::SoftPointer;
}

// A value the form holds exactly (a flag is 0 or 1, a byte 0 to 255).
bool fits(Form form, std::int64_t v) {
  switch (form) {
    case Form::Flag: return v == 0 || v == 1;
    case Form::Byte: return v >= 0 && v <= 255;
    case Form::Short: return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
    case Form::Long: return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    default: return false;
  }
}

// UTF-16 of a text without control characters (which no DXF text line carries as they are); none
// for anything else or a text too long for its 16-bit length.
std::optional<std::u16string> utf16_of(std::string_view text) {
  if (!utf8::is_valid(text)) return std::nullopt;
  std::u16string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = utf8::next(text, pos);
    if (c < 0x20) return std::nullopt;
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D and its low ten bits 0x200
      // give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  // Checked on units, not characters, since a surrogate pair counts as two. The length is filed as
  // a signed 16-bit number, and read_text refuses a negative one.
  if (out.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return std::nullopt;
  return out;
}

// A text of the string stream: BS the number of UTF-16 units, then the units. None for a length
// the stream cannot hold, a lone surrogate or a control character.
std::optional<std::string> read_text(DwgBitReader& strings) {
  const std::int16_t n = strings.read_bit_short();
  // One check covers all n units, which is what lets the loop use unchecked reads; it must stay
  // ahead of them.
  if (n < 0 || !strings.require_bits(16 * static_cast<std::uint64_t>(n))) return std::nullopt;
  std::string out;
  for (std::int16_t i = 0; i < n; ++i) {
    char32_t c = strings.read_raw_short_unchecked();
    if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The low half counts among the n units, so a high half in last place has no partner, and
      // reading on would take bits of the next text.
      if (++i == n) return std::nullopt;
      const char32_t low = strings.read_raw_short_unchecked();
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    if (c < 0x20) return std::nullopt;
    utf8::append(out, c);
  }
  return out;
}

// The reader borrows the bytes, so they must outlive it; read_groups keeps both vectors in locals
// for this. A bit count larger than the data becomes a reader error, which read_groups turns into
// none.
DwgBitReader reader_over(const std::vector<std::uint8_t>& bytes, std::uint32_t bits) {
  DwgBitReader r = DwgBitReader::borrowing(bytes, DwgVersion::AC24, DxfVersion::AC1032);
  if (!r.set_limit_bits(bits)) r.record_error("proxy data shorter than its bit count");
  return r;
}

std::optional<std::vector<XRecordEntry>> read_groups(const objects::ProxyObject& proxy) {
  const std::vector<std::uint8_t> data = proxy.data.data();
  const std::vector<std::uint8_t> text_data = proxy.string_data.data();
  DwgBitReader main = reader_over(data, proxy.data.bit_count);
  DwgBitReader strings = reader_over(text_data, proxy.string_data.bit_count);
  if (main.read_bit_long() != kProxyClassNumber || main.read_bit_long() != proxy.class_id) return std::nullopt;
  std::vector<XRecordEntry> out;
  std::size_t reference = 0;
  for (;;) {
    // Every group takes bits of the data, so the groups end with it.
    if (main.remaining_bits() < 2) return std::nullopt;
    const std::int16_t code = main.read_bit_short();
    if (code == 0) break;
    const CodeForm* f = form_of(code);
    if (f == nullptr) return std::nullopt;
    switch (f->form) {
      case Form::Text: {
        auto text = read_text(strings);
        if (!text) return std::nullopt;
        out.push_back(XRecordEntry::make_text(code, std::move(*text)));
        break;
      }
      case Form::Point: out.push_back(XRecordEntry::make_point(code, main.read_3bit_double())); break;
      case Form::Real: out.push_back(XRecordEntry::make_double(code, main.read_bit_double())); break;
      case Form::Short:
      case Form::Byte:
      case Form::Flag: {
        const std::int16_t v = main.read_bit_short();
        if (!fits(f->form, v)) return std::nullopt;
        out.push_back(XRecordEntry::make_int(code, f->kind, v));
        break;
      }
      case Form::Long: out.push_back(XRecordEntry::make_int(code, f->kind, main.read_bit_long())); break;
      case Form::Reference: {
        if (reference == proxy.references.size()) return std::nullopt;
        const objects::ObjectReference& r = proxy.references[reference++];
        // The encoder works the kind out from the code, so a stored reference of another kind
        // could not be filed again unchanged.
        if (r.kind != reference_kind(code)) return std::nullopt;
        out.push_back(XRecordEntry::make_handle(code, r.handle));
        break;
      }
      case Form::None: return std::nullopt;
    }
    if (main.has_error()) return std::nullopt;
  }
  // Bits, texts or references left over after the closing 0 would be missing from the groups, so
  // the three sequences must end together.
  if (main.has_error() || strings.has_error() || main.remaining_bits() != 0 || strings.remaining_bits() != 0 ||
      reference != proxy.references.size())
    return std::nullopt;
  return out;
}

// The last byte may be only partly used, so the exact bit count goes with the bytes; reader_over
// later limits reading to it.
objects::ProxyPayload payload_of(const DwgBitWriter& w) {
  const auto bits = static_cast<std::uint32_t>(w.position_in_bits());
  return objects::ProxyPayload::from_bytes(w.to_bytes_snapshot(), bits, true);
}

}  // namespace

// All three outputs are built in locals and reach the proxy only after the last group has passed,
// so an early return changes nothing in it.
bool encode_proxy_dxf_form(objects::ProxyObject& proxy, std::span<const XRecordEntry> groups) {
  DwgBitWriter main;
  DwgBitWriter strings;
  std::vector<objects::ObjectReference> references;
  main.write_bit_long(kProxyClassNumber);
  main.write_bit_long(proxy.class_id);
  for (const XRecordEntry& g : groups) {
    const CodeForm* f = form_of(g.code);
    if (f == nullptr || g.kind != f->kind) return false;
    main.write_bit_short(static_cast<std::int16_t>(g.code));
    switch (f->form) {
      case Form::Text: {
        const auto units = utf16_of(g.text);
        if (!units) return false;
        strings.write_bit_short(static_cast<std::int16_t>(units->size()));
        for (const char16_t u : *units) {
          // Low byte first: 0x20AC is filed as AC, 20.
          strings.write_byte(static_cast<std::uint8_t>(u & 0xFF));
          strings.write_byte(static_cast<std::uint8_t>(u >> 8));
        }
        break;
      }
      case Form::Point: main.write_3bit_double(g.point); break;
      case Form::Real: main.write_bit_double(g.real); break;
      case Form::Short:
      case Form::Byte:
      case Form::Flag:
        if (!fits(f->form, g.integer)) return false;
        main.write_bit_short(static_cast<std::int16_t>(g.integer));
        break;
      case Form::Long:
        if (!fits(Form::Long, g.integer)) return false;
        main.write_bit_long(static_cast<std::int32_t>(g.integer));
        break;
      case Form::Reference: references.push_back({g.handle, reference_kind(g.code)}); break;
      case Form::None: return false;
    }
  }
  // No group can be mistaken for this end mark, because the table has no code 0.
  main.write_bit_short(0);
  proxy.data = payload_of(main);
  proxy.string_data = payload_of(strings);
  proxy.references = std::move(references);
  return true;
}

std::optional<std::vector<XRecordEntry>> decode_proxy_dxf_form(const objects::ProxyObject& proxy) {
  auto groups = read_groups(proxy);
  if (!groups) return std::nullopt;
  objects::ProxyObject again = proxy;
  if (!encode_proxy_dxf_form(again, *groups)) return std::nullopt;
  const auto same = [](const objects::ProxyPayload& a, const objects::ProxyPayload& b) {
    return a.bit_count == b.bit_count && a.data() == b.data();
  };
  // The same value can be filed in more than one way: a short 0 takes 2 bits or, spelled out, 18.
  // Reading accepts both but encoding gives just one, so only this comparison shows that the
  // groups stand for the stored bits exactly.
  if (!same(again.data, proxy.data) || !same(again.string_data, proxy.string_data) ||
      again.references != proxy.references)
    return std::nullopt;
  return groups;
}

}  // namespace drevanto::io::dwg
