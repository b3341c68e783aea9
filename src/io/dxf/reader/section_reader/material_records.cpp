/*
 * Turns one material record of a DXF stream, together with the texture trees nested in it, into a
 * Material object. Pairs go first to the object frame, then to a table of map-channel codes, then
 * to a switch of single fields. Several codes have two meanings, and a flag raised by the first
 * advanced pair decides between them, so the order of pairs in a record matters. A channel whose
 * source is 2 pulls its texture straight from the stream by recursion, and the nested readers push
 * back a pair they do not expect so that the outer loop can still use it.
 */
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "io/dxf/reader/section_reader/entity_readers.hpp"
#include "io/dxf/reader/section_reader/object_frame.hpp"
#include "io/dxf/reader/section_reader/style_object_records.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// Bounds the recursion on nested lists: depths 0 to 32 are read, and a call at depth 33 returns
// empty without touching the stream, which ends the list that made it.
constexpr int kMaterialTextureDepthCap = 32;

double mat_real(const DxfCodePair& p) { return p.is_real() ? p.real : 0.0; }
std::int16_t mat_i16(const DxfCodePair& p) { return p.as_int16().value_or(0); }
// Keeps the low eight bits, so 257 gives 1 and -1 gives 255; a pair with no 16-bit reading gives
// 0.
std::uint8_t mat_byte(const DxfCodePair& p) { return static_cast<std::uint8_t>(mat_i16(p) & 0xFF); }
// The parsed kind is tested first, so a real pair gives 0 here and does not reach as_int32.
std::int32_t mat_i32(const DxfCodePair& p) {
  if (p.is_integer() || p.is_bool()) return p.as_int32().value_or(0);
  return 0;
}
bool mat_flag(const DxfCodePair& p) { return p.is_bool() && p.boolean; }
// Takes the signed and the unsigned spelling of a 32-bit word: -1 and 4294967295 both give
// 0xFFFFFFFF. A value outside INT32_MIN to UINT32_MAX gives nullopt instead of wrapping.
std::optional<std::uint32_t> mat_color_value(const DxfCodePair& p) {
  if (!p.is_integer() || p.integer < INT32_MIN || p.integer > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<std::uint32_t>(p.integer);
}
// The top byte is masked off, so 0xC2FF8000 and 0x00FF8000 give the same colour; an unreadable
// value gives black.
Color mat_true_color(const DxfCodePair& p) {
  const auto v = mat_color_value(p);
  return v ? Color::from_true_color_value(*v & 0xFFFFFFu) : Color::true_color(0, 0, 0);
}

// A channel: its map and the group codes of its fields.
struct MatChannelCodes {
  // Table rows fill these by position, so changing the order here reassigns the codes in
  // kMatChannelCodes.
  std::int32_t blend, source, file, projection, tiling, auto_transform, matrix;
};
// The row number is also the index into mat_channel and matrix_at. Rows 0 and 6 hold identical
// codes, and read_material_record skips one of the two according to its advanced flag.
constexpr std::array<MatChannelCodes, 7> kMatChannelCodes{{
    {42, 72, 3, 73, 74, 75, 43},          // diffuse (basic state)
    {46, 77, 4, 78, 79, 170, 47},         // specular
    {48, 171, 6, 172, 173, 174, 49},      // reflection
    {141, 175, 7, 176, 177, 178, 142},    // opacity
    {143, 179, 8, 270, 271, 272, 144},    // bump
    {146, 273, 9, 274, 275, 276, 147},    // refraction
    {42, 72, 3, 73, 74, 75, 43},          // normal (advanced state)
}};

objects::MaterialMap& mat_channel(objects::Material& m, std::size_t i) {
  switch (i) {
    case 0: return m.diffuse_map;
    case 1: return m.specular_map;
    case 2: return m.reflection_map;
    case 3: return m.opacity_map;
    case 4: return m.bump_map;
    case 5: return m.refraction_map;
    default: return m.normal_map;
  }
}

// A code triple (a, b, c) read into a colour block: first byte, second real, third only after 1.
Result<objects::MaterialColor> mat_read_code_triple(SectionReader& sr, std::int32_t a, std::int32_t b, std::int32_t c) {
  objects::MaterialColor out;
  out.method = 0;
  out.factor = 1.0;
  auto first = sr.stream.read_pair();
  if (!first) return Unexpected(first.error());
  if (!*first) return out;
  // An unexpected code goes back to the stream and what was gathered so far is returned. A missing
  // triple therefore yields method 0 with factor 1.0 and uses up no pair.
  if ((*first)->code != a) {
    sr.stream.push_back(std::move(**first));
    return out;
  }
  out.method = mat_byte(**first);
  auto second = sr.stream.read_pair();
  if (!second) return Unexpected(second.error());
  if (!*second) return out;
  if ((*second)->code != b) {
    sr.stream.push_back(std::move(**second));
    return out;
  }
  out.factor = mat_real(**second);
  // The colour word is looked for after method 1 alone. With 278=1, 460=0.5, 95=255 the result is
  // method 1, factor 0.5, value 255; with 278=0, 460=0.5 reading stops here.
  if (out.method != 1) return out;
  auto third = sr.stream.read_pair();
  if (!third) return Unexpected(third.error());
  if (!*third) return out;
  if ((*third)->code != c) {
    sr.stream.push_back(std::move(**third));
    return out;
  }
  if (const auto v = (*third)->as_int32()) out.value = static_cast<std::uint32_t>(*v);
  return out;
}

}  // namespace

// Reads one node. Its 277 pair decides what follows: two colour triples for 0 or 1, a single value
// or a named list for 2, nothing more for other numbers. An empty result means that no node was
// read, and a pair that was looked at is back in the stream; the list loop relies on this to find
// its end.
Result<std::optional<objects::MaterialTexture>> read_material_texture(SectionReader& sr, int depth) {
  using Texture = std::optional<objects::MaterialTexture>;
  if (depth > kMaterialTextureDepthCap) return Texture{};
  auto head = sr.stream.read_pair();
  if (!head) return Unexpected(head.error());
  if (!*head) return Texture{};
  if ((*head)->code != 277) {
    sr.stream.push_back(std::move(**head));
    return Texture{};
  }
  objects::MaterialTexture t;
  const std::int16_t source = mat_i16(**head);
  t.texture_type = static_cast<std::uint16_t>(source);
  if (source == 0 || source == 1) {
    const bool zero = source == 0;
    // These pairs are consumed here, so a 460 or 461 inside a texture does not raise the advanced
    // flag in read_material_record.
    auto c1 = mat_read_code_triple(sr, zero ? 278 : 280, zero ? 460 : 465, zero ? 95 : 97);
    if (!c1) return Unexpected(c1.error());
    t.more_mut().color_1 = *c1;
    auto c2 = mat_read_code_triple(sr, zero ? 279 : 281, zero ? 461 : 466, zero ? 96 : 98);
    if (!c2) return Unexpected(c2.error());
    t.more_mut().color_2 = *c2;
    return Texture{std::move(t)};
  }
  if (source != 2) return Texture{std::move(t)};

  auto next = sr.stream.read_pair();
  if (!next) return Unexpected(next.error());
  if (!*next) return Texture{std::move(t)};
  DxfCodePair p = std::move(**next);
  switch (p.code) {
    case 291:
      t.value_kind = 0;
      t.bool_value = mat_flag(p);
      break;
    case 271:
      t.value_kind = 1;
      t.int_value = mat_i16(p);
      break;
    case 469:
      t.value_kind = 2;
      t.more_mut().real_value = mat_real(p);
      break;
    case 62: {
      t.value_kind = 3;
      // 256 is the by-layer colour number and stays when the pair has no 16-bit reading.
      std::int16_t index = 256;
      if (p.is_bool()) index = p.boolean ? 1 : 0;
      else if (const auto v = p.as_int16()) index = *v;
      t.more_mut().color_value = Color::from_index(index);
      auto more = sr.stream.read_pair();
      if (!more) return Unexpected(more.error());
      if (*more) {
        // A 420 directly behind the index replaces the indexed colour.
        if ((*more)->code == 420) t.more_mut().color_value = mat_true_color(**more);
        else sr.stream.push_back(std::move(**more));
      }
      break;
    }
    case 420:
      t.value_kind = 3;
      t.more_mut().color_value = mat_true_color(p);
      break;
    case 301:
      t.value_kind = 4;
      t.more_mut().text_value = p.value;
      break;
    case 300: {
      t.value_kind = 5;
      // The pairs 300=A, 277=2, 291=1, 300=B, 277=2, 271=4, 292=1 give entry A with a true flag,
      // entry B with the integer 4, and list_flag true. A nested list consumes its own 292 before
      // the outer loop goes on.
      for (;;) {
        std::string name = std::move(p.value);
        auto child = read_material_texture(sr, depth + 1);
        if (!child) return Unexpected(child.error());
        // A name with no node behind it is dropped and ends the list.
        if (!*child) break;
        t.more_mut().entries.emplace_back(SharedName(name), std::move(**child));
        auto after = sr.stream.read_pair();
        if (!after) return Unexpected(after.error());
        if (!*after) break;
        p = std::move(**after);
        if (p.code == 300) continue;
        if (p.code == 292) {
          t.list_flag = mat_flag(p);
          break;
        }
        sr.stream.push_back(std::move(p));
        break;
      }
      break;
    }
    default: sr.stream.push_back(std::move(p)); break;
  }
  return Texture{std::move(t)};
}

Result<objects::ObjectBox> read_material_record(SectionReader& sr) {
  objects::Material m;
  bool advanced = false;
  bool ambient_taken = false;
  std::array<std::size_t, 7> matrix_at{};

  ObjectFrameReader frame;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    auto framed = frame.take(sr, p, m);
    if (!framed) return Unexpected(framed.error());
    if (*framed) return {};
    const std::int32_t c = p.code;
    // The code alone switches the state, so a 290 holding false does it too, and the state lasts
    // for the rest of the record.
    if (c == 460 || c == 461 || c == 462 || c == 463 || c == 464 || c == 290 || c == 293) {
      advanced = true;
      m.advanced_data = true;
    }
    // The channel codes: the diffuse row serves the basic state, the normal row the advanced one.
    for (std::size_t i = 0; i < kMatChannelCodes.size(); ++i) {
      // A 42 before the first advanced pair sets the blend factor of the diffuse map; the same
      // pair after a 460 sets that of the normal map.
      if ((i == 0 && advanced) || (i == 6 && !advanced)) continue;
      const MatChannelCodes& k = kMatChannelCodes[i];
      // Once advanced, 270 to 272 are no longer bump fields and 273 is no longer the refraction
      // source. Skipping them here lets them reach the switch below.
      if (i == 4 && advanced && (c == 270 || c == 271 || c == 272)) continue;
      if (i == 5 && advanced && c == 273) continue;
      objects::MaterialMap& map = mat_channel(m, i);
      if (c == k.blend) {
        map.blend_factor = mat_real(p);
      } else if (c == k.file) {
        map.file_name = std::move(p.value);
      } else if (c == k.projection) {
        map.projection = mat_byte(p);
      } else if (c == k.tiling) {
        map.tiling = mat_byte(p);
      } else if (c == k.auto_transform) {
        map.auto_transform = mat_byte(p);
      } else if (c == k.matrix) {
        // The matrix arrives as repeated pairs of one code, placed in arrival order; values past
        // the end of the transform are consumed and ignored.
        if (matrix_at[i] < map.transform.size()) map.transform[matrix_at[i]++] = mat_real(p);
      } else if (c == k.source) {
        map.source = mat_byte(p);
        if (map.source == 2) {
          // The texture follows its source pair directly, so it has to be read now, before the
          // outer loop takes its pairs for codes of the material.
          auto t = read_material_texture(sr, 0);
          if (!t) return Unexpected(t.error());
          map.texture = std::move(*t);
        }
      } else {
        continue;
      }
      return {};
    }
    switch (c) {
      case 1: m.name = std::move(p.value); break;
      case 2: m.description = std::move(p.value); break;
      case 70: m.ambient.method = mat_byte(p); break;
      case 40: m.ambient.factor = mat_real(p); break;
      case 71: m.diffuse.method = mat_byte(p); break;
      case 41: m.diffuse.factor = mat_real(p); break;
      case 91: m.diffuse.value = mat_color_value(p); break;
      case 76: m.specular.method = mat_byte(p); break;
      case 45: m.specular.factor = mat_real(p); break;
      case 92: m.specular.value = mat_color_value(p); break;
      case 90:
        // The first 90 after an ambient method of 1 is the ambient colour, and later ones are
        // self-illumination: 70=1, 90=255, 90=40 gives ambient value 255 and self-illumination
        // 40.0. The 70 has to come first for this.
        if (m.ambient.method == 1 && !ambient_taken) {
          m.ambient.value = mat_color_value(p);
          ambient_taken = true;
        } else {
          m.self_illumination = static_cast<double>(mat_i32(p));
        }
        break;
      case 44: m.specular_gloss = mat_real(p); break;
      case 140: m.opacity = mat_real(p); break;
      case 145: m.refraction_index = mat_real(p); break;
      case 148: m.translucence = mat_real(p); break;
      case 149: m.self_illumination = mat_real(p); break;
      case 468: m.reflectivity = mat_real(p); break;
      case 93: m.illumination_model = mat_i32(p); break;
      case 94: m.channel_flags = mat_i32(p); break;
      case 282: m.mode = mat_i16(p); break;
      case 460: m.color_bleed_scale = mat_real(p); break;
      case 461: m.indirect_bump_scale = mat_real(p); break;
      case 462: m.reflectance_scale = mat_real(p); break;
      case 463: m.transmittance_scale = mat_real(p); break;
      case 464: m.luminance = mat_real(p); break;
      case 465:
        if (advanced) m.normal_map_strength = mat_real(p);
        break;
      case 290: m.two_sided = mat_flag(p) ? 1 : 0; break;
      case 293: m.anonymous = mat_flag(p) ? 1 : 0; break;
      case 270:
        if (advanced) m.luminance_mode = mat_i16(p);
        break;
      case 271:
        if (advanced) m.normal_map_method = mat_i16(p);
        break;
      case 272:
        if (advanced) m.global_illumination = mat_i16(p);
        break;
      case 273:
        if (advanced) m.final_gather = mat_i16(p);
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return objects::ObjectBox(std::move(m));
}

}  // namespace drevanto::io::dxf::reader
