/*
 * Checks the small value rules behind the entity records: packing flag words, normalising
 * out-of-range codes, cleaning merged table ranges, sorting binary payloads into parsed or raw
 * form, and storing vertices compactly. The tests share no state; they build their own records and
 * compare results with literals worked out by hand. Several go both ways, so a bit or byte lost in
 * reading shows up as a mismatch on writing. Two local helpers build the 98-byte header that the
 * Ole2Frame cases pass to set_payload, and a third shortens reading a table's merged ranges.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "entities/all_entities.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

TEST(Spline, ClampedKnots) {
  struct Case {
    std::int32_t degree;
    std::uint64_t count;
    std::int32_t used;
    std::vector<double> knots;
  };
  // The degree used is the requested one cut to count - 1 and raised to at least 1: 5 with three
  // points becomes 2, 0 with two points becomes 1. A filled list has count + used + 1 knots, 5 + 3
  // + 1 = 9 in the first case. Below two points the list is empty and the degree comes back
  // untouched, even -4.
  const Case cases[] = {
      {3, 5, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {5, 3, 2, {0, 0, 0, 1, 1, 1}},
      {0, 2, 1, {0, 0, 1, 1}},
      {-4, 2, 1, {0, 0, 1, 1}},
      {-4, 1, -4, {}},
      {7, 0, 7, {}},
      {1, 4, 1, {0, 0, 1.0 / 3, 2.0 / 3, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degree * 100 + static_cast<int>(c.count));
    const auto [used, knots] = Spline::clamped_knots_with_degree(c.degree, c.count);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(knots, c.knots);
  }
}

TEST(Spline, GroupSeventyRoundTrips) {
  Spline s;
  // 43 is 1 + 2 + 8 + 32. The first three give closed, periodic and planar; 4 and 16 are clear, so
  // rational and linear stay false; 32 has to survive in `flags` for the word to come back whole.
  s.set_dxf_flags(43);
  EXPECT_TRUE(s.closed && s.periodic && s.planar);
  EXPECT_FALSE(s.rational || s.linear);
  EXPECT_EQ(s.spline_flags & 1u, 1u);
  EXPECT_EQ(s.flags, 43);
  EXPECT_EQ(s.dxf_flags(), 43);
  // The low bits of `flags` are ignored when composing.
  Spline t;
  t.flags = 31;
  EXPECT_EQ(t.dxf_flags(), 0);
  t.rational = true;
  t.flags = 64;
  // 4 for rational plus the 64 kept from `flags`.
  EXPECT_EQ(t.dxf_flags(), 68);
}

TEST(Attributes, FlagsFromBits) {
  EXPECT_EQ(attribute_flags_from_bits(0x9F).bits(), 0x9F);
  const auto f = attribute_flags_from_bits(0x9F);
  EXPECT_TRUE(f.hidden && f.constant && f.verify && f.preset && f.flag_16 && f.flag_128);
  EXPECT_EQ(attribute_flags_from_bits(0x80), (AttributeFlags{.flag_128 = true}));
  // 0x20 belongs to no member and is dropped, unlike the viewport status word, which keeps such
  // bits.
  EXPECT_EQ(attribute_flags_from_bits(0x20), AttributeFlags{});
  EXPECT_EQ(attribute_flags_from_bits(9).bits(), 9);
}

TEST(Attributes, EstimatedWidthCountsWideCharacters) {
  // A narrow character takes 0.6 of the height, a wide one the full height. With the defaults this
  // is 2 * 0.6 * 2.5 = 3.0.
  EXPECT_DOUBLE_EQ(AttributeEntity::make("T", "12").estimated_width(), 3.0);
  auto hangul = AttributeEntity::make("T", "\xEA\xB0\x80\xEA\xB0\x81");  // two Hangul syllables
  hangul.height = 1.0;
  hangul.width_factor = 0.5;
  // Six bytes but two characters: 2 * 1.0 * height 1.0 * factor 0.5 = 1.0. Counting bytes would
  // give more.
  EXPECT_DOUBLE_EQ(hangul.estimated_width(), 1.0);
  // This pair and the next sit on either side of an edge between wide and narrow code points, so a
  // range bound off by one fails here.
  EXPECT_DOUBLE_EQ(estimated_text_width("\xEF\xBD\xA1", 1, 1), 0.6);  // U+FF61
  EXPECT_DOUBLE_EQ(estimated_text_width("\xEF\xBD\xA0", 1, 1), 1.0);  // U+FF60
  EXPECT_DOUBLE_EQ(estimated_text_width("\xE1\x85\x9F", 1, 1), 1.0);  // U+115F
  EXPECT_DOUBLE_EQ(estimated_text_width("\xE1\x85\xA0", 1, 1), 0.6);  // U+1160
  EXPECT_DOUBLE_EQ(estimated_text_width("", 2.5, 1), 0.0);
  // A truncated sequence counts as one narrow character per byte, never reads past the end.
  EXPECT_DOUBLE_EQ(estimated_text_width("\xEA\xB0", 1, 1), 1.2);
  auto def = AttributeDefinition::make("T", "P", "ab");
  // Only the two characters of the third argument are measured; tag and prompt add nothing.
  EXPECT_DOUBLE_EQ(def.estimated_width(), 3.0);
}

TEST(Viewport, StatusFlags) {
  // 0x18000 is 0x10000 + 0x8000, one bit for each of the two members checked.
  const auto f = viewport_status_from_bits(0x18000);
  EXPECT_TRUE(f.non_rectangular_clipping);
  EXPECT_TRUE(f.always_enabled);
  EXPECT_EQ(f.bits(), 0x18000u);
  // Bits above the named ones name no member but stay in the word (0x80000 in saved drawings).
  const auto high = viewport_status_from_bits(0x88070);
  EXPECT_EQ(high.other_bits, 0x80000u);
  EXPECT_TRUE(high.always_enabled);
  EXPECT_EQ(high.bits(), 0x88070u);
  EXPECT_EQ(viewport_status_from_bits(0x1FFFF).bits(), 0x1FFFFu);
  EXPECT_EQ(viewport_status_from_bits(0xFFFFFFFF).bits(), 0xFFFFFFFFu);
}

TEST(Viewport, GroupSixtyEight) {
  Viewport v;
  v.id = 3;
  EXPECT_EQ(v.status_group_value(), 3);
  v.off = true;
  EXPECT_EQ(v.status_group_value(), -1);
  v.status.always_enabled = false;
  // With always_enabled cleared the result is 0 although `off` is still true, so this test comes
  // before the one for -1.
  EXPECT_EQ(v.status_group_value(), 0);
  v.status_value = -1;
  // The stored value wins over the 0 that the flags alone would give.
  EXPECT_EQ(v.status_group_value(), -1);
}

TEST(Corners, TriangleWhenThirdAndFourthCoincide) {
  // The fourth corner is 1e-11 from the third here and 1e-9 in the next line: the tolerance for
  // calling them one point must lie between the two, so exact comparison would fail.
  EXPECT_EQ(Solid::make({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1 + 1e-11, 0}).corners().size(), 3u);
  EXPECT_EQ(Solid::make({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1 + 1e-9, 0}).corners().size(), 4u);
  const auto f = Face3D::make({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
  EXPECT_EQ(f.corners(), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}

TEST(Polylines, NormalisedValues) {
  EXPECT_EQ(normalize_smooth_type(7), 0);
  EXPECT_EQ(normalize_smooth_type(0), 0);
  for (int v : {5, 6, 8}) EXPECT_EQ(normalize_smooth_type(v), v);
  Polyline3D p;
  p.set_packed_flags(1 | 4 | 8 | 32 | 128);
  EXPECT_EQ(p.packed_flags(), 1 | 4 | 8 | 32 | 128);
  PolyfaceFace face;
  EXPECT_TRUE(face.is_triangle());
  EXPECT_FALSE(face.color.has_value());
}

TEST(MLine, HasVerticesBitFollowsTheList) {
  MLine m;
  m.flags = 1 | 2 | 8 | 64;
  // Bit 1 is recomputed from the vertex list, so the stored one is ignored while the list is
  // empty; 64 is not written in either case.
  EXPECT_EQ(m.written_flags(), 2 | 8);
  m.vertices.emplace_back();
  EXPECT_EQ(m.written_flags(), 1 | 2 | 8);
}

TEST(MultiLeader, NormalisedDwgValues) {
  // Each code outside its accepted set falls back to a fixed default, which differs by field: 2
  // for the attachment, 0 for the content type. 10 is still accepted as an attachment, 11 is not.
  EXPECT_EQ(normalize_mleader_text_attachment(11), 2);
  EXPECT_EQ(normalize_mleader_text_attachment(10), 10);
  EXPECT_EQ(normalize_mleader_content_type(4), 0);
  EXPECT_EQ(normalize_mleader_zero_or_two_else_one(3), 1);
  EXPECT_EQ(normalize_mleader_text_alignment(3), 0);
  EXPECT_EQ(normalize_mleader_text_attachment_point(0), 2);
  EXPECT_EQ(normalize_mleader_one_else_zero(2), 0);
}

std::vector<CellRange> ranges(const Table& t) { return t.canonical_merged_ranges(); }

TEST(TableMerges, CanonicalRanges) {
  // A table without rows has no cell to merge, so its listed range disappears.
  EXPECT_TRUE(ranges([] {
                auto t = Table::make({}, 0, 3);
                t.merged_ranges = {{0, 0, 1, 1}};
                return t;
              }())
                  .empty());
  auto t = Table::make({}, 3, 3);
  // In order: clipped to the last row and column, dropped as a single cell, dropped for starting
  // below row 2, dropped as reversed, and dropped as a repeat of the first once that is clipped.
  t.merged_ranges = {{1, 1, 5, 5}, {0, 0, 0, 0}, {3, 0, 3, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}};
  EXPECT_EQ(ranges(t), (std::vector<CellRange>{{1, 1, 2, 2}}));

  auto u = Table::make({}, 3, 3);
  // The cell's spans and the list describe the same merge; it must come out once.
  u.rows[0].cells[0].row_span = 2;
  u.rows[0].cells[0].column_span = 2;
  u.merged_ranges = {{0, 0, 1, 1}};
  EXPECT_EQ(ranges(u), (std::vector<CellRange>{{0, 0, 1, 1}}));

  auto v = Table::make({}, 3, 3);
  // Spans below 1 count as 1, so this cell yields no range.
  v.rows[1].cells[0].row_span = 0;
  v.rows[1].cells[0].column_span = -5;
  v.rows[2].cells[1].column_span = 9;  // clamped to the last column
  EXPECT_EQ(ranges(v), (std::vector<CellRange>{{2, 1, 2, 2}}));

  auto w = Table::make({}, 2, 2);
  // The end row must be clamped without overflowing: 0 + 2147483647 - 1 comes down to row 1.
  w.rows[0].cells[0].row_span = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(ranges(w), (std::vector<CellRange>{{0, 0, 1, 0}}));
}

TEST(TableMerges, ApplyMarksCellsAndSpans) {
  auto t = Table::make({}, 3, 3);
  // A span left from an earlier merge; applying the new list has to reset it to 1, which the loop
  // checks at cell (2, 2).
  t.rows[2].cells[2].column_span = 3;
  t.apply_merged_ranges({{0, 0, 1, 1}});
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      SCOPED_TRACE(r * 10 + c);
      const auto& cell = t.rows[r].cells[c];
      const bool inside = r <= 1 && c <= 1;
      // Only covered cells are marked. The top left one stays unmarked and carries the spans
      // instead.
      EXPECT_EQ(cell.merged, (inside && !(r == 0 && c == 0)) ? 1 : 0);
      EXPECT_EQ(cell.column_span, (r == 0 && c == 0) ? 2 : 1);
      EXPECT_EQ(cell.row_span, (r == 0 && c == 0) ? 2 : 1);
    }
  EXPECT_EQ(t.merged_ranges, (std::vector<CellRange>{{0, 0, 1, 1}}));

  // A range past the last row and past a short row marks only existing cells.
  auto s = Table::make({}, 2, 3);
  s.rows[1].cells.resize(1);
  s.apply_merged_ranges({{0, 0, 9, 2}});
  EXPECT_EQ(s.rows[1].cells[0].merged, 1);
  // The span is 9 - 0 + 1 = 10, not cut to the two rows present; normalising afterwards is what
  // clips the stored range.
  EXPECT_EQ(s.rows[0].cells[0].row_span, 10);
  s.normalize_merged_ranges();
  EXPECT_EQ(s.merged_ranges, (std::vector<CellRange>{{0, 0, 1, 2}}));
  // The widest ranges saturate: a right column of 2^64 - 1 from column 0 is no span of 0.
  constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();
  auto w = Table::make({}, 2, 2);
  w.apply_merged_ranges({{0, 0, 1, kLast}});
  EXPECT_EQ(w.rows[0].cells[0].column_span, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(w.rows[0].cells[0].row_span, 2);
  w.apply_merged_ranges({{0, 0, kLast, 0}});
  EXPECT_EQ(w.rows[0].cells[0].row_span, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ((CellRange{0, 0, kLast, kLast}.column_count()), kLast);
  // A right column before the left one counts as empty rather than wrapping round to a huge
  // unsigned number.
  EXPECT_EQ((CellRange{0, 5, 0, 4}.column_count()), 0u);
  EXPECT_EQ((CellRange{3, 0, 7, 0}.row_count()), 5u);
}

void put_f64(std::vector<std::uint8_t>& out, double d) {
  // Takes the bit pattern, not the value, and emits the low byte first whatever the host's byte
  // order.
  auto v = std::bit_cast<std::uint64_t>(d);
  for (int i = 0; i < 8; ++i, v >>= 8) out.push_back(static_cast<std::uint8_t>(v));
}

// Two leading bytes and four corners of three doubles: 2 + 4 * 24 = 98 bytes. The corners run
// upper left, upper right, lower right, lower left; passing a y2_of_corner2 other than y1 breaks
// the rectangle.
std::vector<std::uint8_t> ole_header(double x1, double y1, double y2_of_corner2, double x2, double y2) {
  std::vector<std::uint8_t> b = {0x80, 0x00};
  for (const Vector3& p : {Vector3{x1, y1, 0}, Vector3{x2, y2_of_corner2, 0}, Vector3{x2, y2, 0}, Vector3{x1, y2, 0}}) {
    put_f64(b, p.x);
    put_f64(b, p.y);
    put_f64(b, p.z);
  }
  return b;
}

TEST(Ole2Frame, ShortPayloadKeepsItsBytes) {
  // One byte short of the 98-byte header, so nothing is parsed and the corners keep their
  // defaults.
  const std::vector<std::uint8_t> bytes(97, 0xAB);
  Ole2Frame f;
  f.set_payload(bytes);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.data));
  EXPECT_EQ(f.upper_left, (Vector3{1, 1, 0}));
  EXPECT_EQ(f.encoded_payload(), bytes);
}

TEST(Ole2Frame, ValidHeaderRoundTrips) {
  auto bytes = ole_header(1, 10, 10, 5, 2);
  // More than 4096 bytes of data, so the payload is cut into a full first record and a second for
  // the rest. Encoding must join them without a gap.
  bytes.insert(bytes.end(), 5000, 0x11);
  Ole2Frame f;
  f.set_payload(bytes);
  const auto* h = std::get_if<Ole2FrameHeaderData>(&f.data);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->header_value, 0x80);
  ASSERT_EQ(h->records.size(), 2u);
  EXPECT_EQ(h->records[0].data.size(), 4096u);
  EXPECT_EQ(f.upper_left, (Vector3{1, 10, 0}));
  EXPECT_EQ(f.lower_right, (Vector3{5, 2, 0}));
  EXPECT_EQ(f.encoded_payload(), bytes);
}

TEST(Ole2Frame, InvalidHeadersBecomeRawData) {
  // A skewed corner (10.1 against 10), a coordinate too large to be plausible and an infinite one.
  // Failing any check must leave the default corners, not half-read ones.
  for (const auto& bytes : {ole_header(1, 10, 10.1, 5, 2), ole_header(1e15, 10, 10, 5, 2),
                            ole_header(INFINITY, 10, 10, 5, 2)}) {
    Ole2Frame f;
    f.set_payload(bytes);
    EXPECT_TRUE(std::holds_alternative<Ole2FrameRawData>(f.data));
    EXPECT_EQ(f.upper_left, (Vector3{1, 1, 0}));
    EXPECT_TRUE(f.storage.leading_records.empty());
    EXPECT_EQ(f.encoded_payload(), bytes);
  }
}

TEST(Acis, StripSatTerminator) {
  // Line ends become a bare \n, and the text is cut at the first line that begins with a
  // terminator, even if more follows on that line. A missing final \n is added, but empty text
  // stays empty.
  EXPECT_EQ(AcisData::strip_sat_terminator("a\r\nb\nEnd-of-ACIS-data\nc\n"), "a\nb\n");
  EXPECT_EQ(AcisData::strip_sat_terminator("a\nb"), "a\nb\n");
  EXPECT_EQ(AcisData::strip_sat_terminator(""), "");
  EXPECT_EQ(AcisData::strip_sat_terminator("a\n\nb\n"), "a\n\nb\n");
  EXPECT_EQ(AcisData::strip_sat_terminator("a\nEnd-of-ASM-data and more\nb\n"), "a\n");
}

TEST(Acis, SabForSaveKeepsForeignAndShortData) {
  AcisData a;
  a.is_sab = true;
  a.sab_data.assign(32, 7);
  EXPECT_EQ(a.sab_for_save(), a.sab_data);
  // assign replaces the earlier content, so the buffer becomes 31 + 2 + 5 = 38 bytes; the
  // string_view leaves out the closing null.
  a.sab_data.assign(31, 0);
  a.sab_data.push_back(7);
  a.sab_data.push_back(5);
  for (char c : std::string_view("Other")) a.sab_data.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(a.sab_for_save(), a.sab_data);
}

TEST(Surface, KindFromDxfName) {
  EXPECT_EQ(surface_kind_from_dxf_name("loftedsurface"), SurfaceKind::Lofted);
  EXPECT_EQ(surface_kind_from_dxf_name("LoftedSurface"), SurfaceKind::Lofted);
  EXPECT_EQ(surface_kind_from_dxf_name("SURFACE"), SurfaceKind::Generic);
  // An unknown name falls back to Generic; near matches are not accepted.
  EXPECT_EQ(surface_kind_from_dxf_name("PLANESURF"), SurfaceKind::Generic);
  EXPECT_EQ(surface_dxf_name(SurfaceKind::Nurbs), "NURBSURFACE");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Surface::make(SurfaceKind::Planar).parameters));
}

TEST(Underlay, WorldClipBoundary) {
  auto u = Underlay::make(kUnderlayPdf);
  EXPECT_TRUE(u.world_clip_boundary().empty());
  u.rotation = std::numbers::pi / 2;
  u.scale = {2, 3, 7};
  u.insertion_point = {10, 20, 5};
  u.clip_boundary = {{1, 1}};
  const auto w = u.world_clip_boundary();
  ASSERT_EQ(w.size(), 1u);
  // (1, 1) is scaled to (2, 3), turned a quarter to (-3, 2), then moved by (10, 20) to (7, 22).
  // The turn comes after the unequal scale, and z is just the insertion height.
  EXPECT_NEAR(w[0].x, 7, 1e-12);
  EXPECT_NEAR(w[0].y, 22, 1e-12);
  EXPECT_EQ(w[0].z, 5);
}

TEST(SectionSymbol, DerivedFromPoints) {
  SectionSymbol s;
  s.derive_from_points();
  EXPECT_TRUE(s.label.empty());
  EXPECT_EQ(s.first_position, (Vector2{}));
  // The label is the first non-empty one, so "A" and neither "" nor "B". Positions and offsets
  // come from the first and last points, whatever their labels.
  s.points = {{"", {1, 2, 0}, 0, {0, 5, 0}, 0}, {"A", {3, 4, 0}, 0, {}, 0}, {"B", {6, 7, 0}, 0, {0, 8, 0}, 0}};
  s.derive_from_points();
  EXPECT_EQ(s.label, "A");
  EXPECT_EQ(s.first_position, (Vector2{1, 2}));
  EXPECT_EQ(s.last_position, (Vector2{6, 7}));
  EXPECT_EQ(s.first_offset_y, 5);
  EXPECT_EQ(s.last_offset_y, 8);
}

TEST(ExtendedEntity, ClassNames) {
  ExtendedEntity e;
  e.extended_kind = ExtendedEntityKind::DynamicBlockEntity;
  e.sub_kind = 14;
  EXPECT_EQ(e.class_name(), "XYGRIPENTITY");
  e.sub_kind = 15;
  EXPECT_EQ(e.class_name(), "DYNAMICBLOCKENTITY");
  e.extended_kind = ExtendedEntityKind::LegacyRecord;
  e.sub_kind = 2;
  EXPECT_EQ(e.class_name(), "LOAD");
  e.extended_kind = ExtendedEntityKind::Named;
  e.stored_class_name = "MYCLASS";
  EXPECT_EQ(e.class_name(), "MYCLASS");
  e.extended_kind = ExtendedEntityKind::ProxyEntity;
  // The stored name is still "MYCLASS" here, but this kind ignores it.
  EXPECT_EQ(e.class_name(), "ACAD_PROXY_ENTITY");
  EXPECT_EQ(e.type_name(), "EXTENDED_ENTITY");
}

// A light-weight polyline keeps a bulge, width or id array only once a vertex has one; each vertex
// reads back as it went in, whichever vertex brought the array.
TEST(LwVertices, SideArraysComeWithTheFirstValueAndKeepEveryVertex) {
  LwVertices v;
  v.push_back({{1, 2}});
  v.push_back({{3, 4}, 0.5, 0, 0, 7});
  v.push_back({{5, 6}});
  // Brings in the end widths after three vertices exist, so the others must read back as 0.
  v.set_end_width(0, 2.0);
  EXPECT_EQ(v[0], (LwVertex{{1, 2}, 0, 0, 2.0, 0}));
  EXPECT_EQ(v[1], (LwVertex{{3, 4}, 0.5, 0, 0, 7}));
  EXPECT_EQ(v[2], (LwVertex{{5, 6}}));
  EXPECT_EQ(v.back(), v[2]);
  std::vector<LwVertex> seen(v.begin(), v.end());
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].id, 7);

  // Equal vertices compare equal, whether their zeros are stored or not.
  LwVertices stored = {{{0, 0}, 0.25}, {{1, 0}}};
  stored.set_bulge(0, 0.0);
  EXPECT_EQ(stored, (LwVertices{{{0, 0}}, {{1, 0}}}));

  // A negative zero writes differently from zero: a mirror of straight segments keeps it.
  LwVertices straight = {{{0, 0}}, {{1, 0}}};
  straight.negate_bulges();
  // signbit is needed because -0.0 == 0.0, so a comparison would miss a lost sign.
  EXPECT_TRUE(std::signbit(straight[1].bulge));
  LwVertices signed_zero = {{{0, 0}, -0.0}};
  EXPECT_TRUE(std::signbit(signed_zero[0].bulge));
}

TEST(CompactArray, GrowsCopiesAndComparesAsAVector) {
  CompactArray<double> a;
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
  for (int i = 0; i < 8; ++i) a.push_back(i);
  a.push_back(a[0]);  // from the block that moves as the list grows
  a.push_back(a[3]);
  EXPECT_EQ(a, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 0, 3}));
  CompactArray<double> b = a;
  b[0] = 42;
  EXPECT_EQ(a[0], 0);
  b = std::move(a);
  // Moving must leave the source empty, which the type promises beyond a merely valid state.
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.size(), 10u);
  // Growing fills the three new places with zeros.
  b.resize(13);
  EXPECT_EQ(b.back(), 0);
  b.clear();
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(CompactArray<double>(std::vector<double>{1.5}), (CompactArray<double>{1.5}));
}

}  // namespace
}  // namespace drevanto::entities
