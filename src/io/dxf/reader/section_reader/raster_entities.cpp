// IMAGE, WIPEOUT and the three underlay records. IMAGE and WIPEOUT are twins: one table, one
// clip-boundary rule, and the few values they read apart.
#include <algorithm>

#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "io/dxf/reader/section_reader/entity_fields.hpp"

namespace drevanto::io::dxf::reader {

namespace {

using entities::RasterImage;
using entities::Underlay;
using entities::Wipeout;

// Each row ties a group code to a member pointer, so both picture types must spell these four
// field names alike. Codes whose values need a check, a mask or a list go through the lambda in
// read_picture instead.
template <class T>
constexpr std::array<FieldRow<T>, 4> kPictureFields{{
    {10, FieldKind::Point, &T::insertion_point},
    {11, FieldKind::Point, &T::u_vector},
    {12, FieldKind::Point, &T::v_vector},
    {280, FieldKind::Flag, &T::clipping_state},
}};

constexpr std::array<FieldRow<Underlay>, 4> kUnderlayFields{{
    {10, FieldKind::Point, &Underlay::insertion_point},
    {210, FieldKind::Point, &Underlay::normal},
    {50, FieldKind::Angle, &Underlay::rotation},
    {340, FieldKind::Handle, &Underlay::definition_handle},
}};

// A clip vertex per real X pair, its Y from the next Y pair; no count is trusted.
void take_clip_x(std::vector<Vector2>& clip, const DxfCodePair& p) {
  // The vertex starts with Y at 0.0 and keeps it if no real Y follows: X 3, Y 4, X 5 gives (3, 4)
  // and (5, 0).
  if (p.is_real()) clip.push_back({p.real, 0.0});
}
void take_clip_y(std::vector<Vector2>& clip, const DxfCodePair& p) {
  // A Y ahead of the first X is dropped, since back() on an empty vector is undefined. A second Y
  // in a row overwrites the first.
  if (p.is_real() && !clip.empty()) clip.back().y = p.real;
}

// Falls back to the current field value when the pair holds no 16-bit number. Otherwise the value
// wraps instead of saturating: 300 becomes 44 and -1 becomes 255.
std::uint8_t low_byte(const DxfCodePair& p, std::uint8_t keep) {
  const auto v = p.as_int16();
  return v ? static_cast<std::uint8_t>(*v & 0xFF) : keep;
}

template <class T>
EntityReadResult read_picture(SectionReader& sr, T e) {
  // The tests on this constant are plain ifs, not if constexpr, so both branches must compile for
  // RasterImage as well as for Wipeout.
  constexpr bool wipeout = std::is_same_v<T, Wipeout>;
  // Yes is returned even when a value has the wrong kind: the pair is used up and the field keeps
  // what it had.
  auto ok = read_entity_fields(sr, e, kPictureFields<T>, [&](const DxfCodePair& p) -> Result<PairTaken> {
    const auto v = p.as_int16();
    switch (p.code) {
      case 13:
        if (p.is_real()) e.size.x = p.real;
        return PairTaken::Yes;
      case 23:
        if (p.is_real()) e.size.y = p.real;
        return PairTaken::Yes;
      // The count itself is ignored. Its pair empties the list, so the vertices after it replace
      // the image's default boundary instead of being appended to it.
      case 91: e.clip_boundary.clear(); return PairTaken::Yes;
      case 14: take_clip_x(e.clip_boundary, p); return PairTaken::Yes;
      case 24: take_clip_y(e.clip_boundary, p); return PairTaken::Yes;
      case 70:
        if (v) e.display_flags = static_cast<std::uint16_t>(*v & 0xF);
        return PairTaken::Yes;
      case 71:
        // Only the integer 2 selects the polygonal type. Any other integer, or a boolean, gives 1,
        // and other value kinds leave the type as it was.
        if (p.is_integer() || p.is_bool()) e.clip_boundary_type = p.is_integer() && p.integer == 2 ? 2 : 1;
        return PairTaken::Yes;
      case 290:
        if (p.is_bool()) e.clip_mode = p.boolean ? 1 : 0;
        return PairTaken::Yes;
      case 281: case 282: case 283: {
        std::uint8_t& out = p.code == 281 ? e.brightness : p.code == 282 ? e.contrast : e.fade;
        // The two kinds treat out-of-range values differently: 300 becomes 44 for an image but 100
        // for a wipeout, and -5 becomes 251 or 0.
        if (!wipeout) out = low_byte(p, out);
        else if (v) out = static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 100));
        return PairTaken::Yes;
      }
      case 90:
        if (!wipeout) return PairTaken::No;
        if (const auto w = p.as_int32()) e.class_version = *w;
        return PairTaken::Yes;
      case 340: case 360: {
        auto& out = p.code == 340 ? e.image_def_handle : e.reactor_handle;
        // A zero handle overwrites the field of an image, while a wipeout ignores it and keeps its
        // earlier value.
        if (const auto h = common_handle_text(p.value); h && (!wipeout || *h != 0)) out = *h;
        return PairTaken::Yes;
      }
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  // A polygonal boundary comes closed, its first vertex repeated; the entity holds it open.
  auto& clip = e.clip_boundary;
  // Done after the loop because both the type and the whole list must be known. The size test
  // leaves at least three vertices: (0,0), (4,0), (4,3), (0,0) loses its last one, while a list of
  // three stays whole.
  if (e.clip_boundary_type == 2 && clip.size() > 3 && clip.front() == clip.back()) clip.pop_back();
  return boxed_entity(std::move(e));
}

}  // namespace

EntityReadResult read_image_entity(SectionReader& sr, const EntityReadInput&) {
  RasterImage e;
  e.size = {1.0, 1.0};
  // These opposite corners span 1 by 1, matching the default size above. They stand only when the
  // record brings no boundary of its own.
  e.clip_boundary = {{-0.5, -0.5}, {0.5, 0.5}};
  return read_picture(sr, std::move(e));
}

EntityReadResult read_wipeout_entity(SectionReader& sr, const EntityReadInput&) { return read_picture(sr, Wipeout{}); }

EntityReadResult read_underlay_entity(SectionReader& sr, const EntityReadInput& in) {
  // Any type name other than the two compared here is read as a PDF underlay.
  Underlay e = Underlay::make(in.type_name == "DWFUNDERLAY"   ? entities::kUnderlayDwf
                              : in.type_name == "DGNUNDERLAY" ? entities::kUnderlayDgn
                                                              : entities::kUnderlayPdf);
  auto ok = read_entity_fields(sr, e, kUnderlayFields, [&](const DxfCodePair& p) -> Result<PairTaken> {
    switch (p.code) {
      case 41: take_real(p, e.scale.x); return PairTaken::Yes;
      case 42: take_real(p, e.scale.y); return PairTaken::Yes;
      case 43: take_real(p, e.scale.z); return PairTaken::Yes;
      case 11: take_clip_x(e.clip_boundary, p); return PairTaken::Yes;
      case 21: take_clip_y(e.clip_boundary, p); return PairTaken::Yes;
      case 280:
        if (const auto v = p.as_int16()) {
          // Bit 0x10 is held twice, inside flags and as clip_inverted, so both are set from the
          // same value: 18 gives flags 18 and clip_inverted true.
          e.flags = static_cast<std::uint8_t>(*v & 0x1F);
          e.clip_inverted = (*v & 0x10) != 0;
        }
        return PairTaken::Yes;
      case 281: e.contrast = low_byte(p, e.contrast); return PairTaken::Yes;
      case 282: e.fade = low_byte(p, e.fade); return PairTaken::Yes;
      default: return PairTaken::No;
    }
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_entity(std::move(e));
}

}  // namespace drevanto::io::dxf::reader
