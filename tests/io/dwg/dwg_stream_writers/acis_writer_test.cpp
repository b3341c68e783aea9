// The DWG modeler-data writer: exact layouts of the small cases, and round trips through the
// modeler-data reader (synthetic payloads in every release family, then the fixtures' models).
#include "io/dwg/dwg_stream_writers/acis_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entities/acis/parser.hpp"
#include "entities/acis/sab_reader.hpp"
#include "entities/acis/sab_writer.hpp"
#include "entities/acis/writer.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/entities/acis.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using AcisWriterBytes = std::vector<std::uint8_t>;

// A minimal 7.0 model with two records, counted from 0: `$1` in the body names the lump and `$0`
// in the lump points back to the body. Each string in the second line has its length in front,
// such as 8 for "ACIS 7.0".
constexpr std::string_view kSat700 =
    "700 0 1 0\n"
    "8 drevanto 8 ACIS 7.0 24 Thu Jan 01 00:00:00 2023\n"
    "10 1e-006 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $-1 $0 #\n";

// A written stream with its exact length. The bytes alone can't tell three bits from eight, since
// both fill one byte after padding.
struct Written {
  AcisWriterBytes bytes;
  std::uint64_t bits = 0;
};

// Writes the payload into a bare drawing of the given release and returns the main stream only.
// The point, wires and silhouettes are passed on as given, so a caller who wants the ones held in
// `a` has to hand them over too.
Written write_for(DxfVersion v, const entities::AcisData& a, const Vector3& point = {},
                  std::span<const entities::Wire> wires = {}, std::span<const entities::Silhouette> sil = {}) {
  document::CadDocument doc = document::CadDocument::bare();
  doc.version = v;
  auto w = DwgObjectWriter::create(doc);
  // ASSERT_TRUE returns without a value and can't be used in a function that returns one, hence
  // the EXPECT with an early return of an empty result.
  EXPECT_TRUE(w.has_value());
  if (!w) return {};
  write_acis_data(*w, point, a, wires, sil);
  DwgBitWriter& m = w->streams().main;
  return {m.to_bytes_snapshot(), m.position_in_bits()};
}

// The same writer state written by hand, for the expected layouts.
Written expected(const std::function<void(DwgBitWriter&)>& fill) {
  DwgBitWriter m;
  fill(m);
  return {m.to_bytes_snapshot(), m.position_in_bits()};
}

// The bit counts are compared as well as the bytes: one extra zero bit inside the last byte would
// leave the bytes equal.
void expect_same(const Written& got, const Written& want) {
  EXPECT_EQ(got.bits, want.bits);
  EXPECT_EQ(got.bytes, want.bytes);
}

// Reads a written payload back as the release it was written for. `v` has to be a known release,
// because the family is dereferenced unchecked. The data end is set to the written bit count, so
// the padding of the last byte isn't part of the window.
std::optional<ModelerData> read_back(const Written& w, DxfVersion v) {
  const DwgVersion family = *from_dxf_version(v);
  DwgMergedReader r(DwgBitReader::from_bytes(w.bytes, family, v), std::nullopt, std::nullopt, v);
  r.set_main_data_end(static_cast<std::int64_t>(w.bits));
  auto m = read_modeler_data_window(r, family, v, static_cast<std::int64_t>(w.bits));
  EXPECT_FALSE(r.any_error());
  return m;
}

// The revision record of a payload that has none: a clear flag, three zero numbers, eight zero
// bytes and a last zero number. That takes 1 + 2 + 2 + 2 + 64 + 2 = 73 bits, as a zero BL or BS is
// only its two-bit code.
void write_revision_fields(DwgBitWriter& m) {
  m.write_bit(false);
  m.write_bit_long(0);
  m.write_bit_short(0);
  m.write_bit_short(0);
  m.write_bytes(AcisWriterBytes(8, 0));
  m.write_bit_long(0);
}

// Visible characters are stored as 159 minus their value, which is its own inverse: 'A' is 65 and
// becomes 94, and 159 - 94 gives 65 again. Each newline grows into CR LF.
TEST(AcisPayloadWriter, SatTextAsModelerBlocks) {
  // The end marker and the text behind it leave nothing in the output, which stops after the first
  // line's CR LF.
  EXPECT_EQ(encode_modeler_sat_text("A b\nEnd-of-ACIS-data\nafter\n"), (AcisWriterBytes{94, ' ', 159 - 'b', '\r', '\n'}));
  // CR, LF, blanks and bytes past 126 keep their value.
  EXPECT_EQ(encode_modeler_sat_text("\t~\x7f\xc3\xa9\n"), (AcisWriterBytes{'\t', 159 - '~', 0x7f, 0xc3, 0xa9, '\r', '\n'}));
}

// Each case is compared with bits written by hand, so a change that the writer and the reader
// share, which a round trip would let through, fails here.
TEST(AcisPayloadWriter, SmallLayouts) {
  entities::AcisData none;
  entities::Silhouette one;
  one.viewport_id = 7;
  const std::vector<entities::Silhouette> silhouettes{one};
  struct Case {
    const char* name;
    DxfVersion v;
    std::span<const entities::Silhouette> sil;
    std::function<void(DwgBitWriter&)> fill;
  };
  const Case cases[] = {
      {"empty R2000: empty, no wireframe, no second payload", DxfVersion::AC1015, {},
       [](DwgBitWriter& m) {
         // The first and the last bit tell what is absent and the middle one what is present, so a
         // payload with nothing in it is true, false, true.
         m.write_bit(true);
         m.write_bit(false);
         m.write_bit(true);
       }},
      {"empty R2007: and no materials", DxfVersion::AC1021, {},
       [](DwgBitWriter& m) {
         m.write_bit(true);
         m.write_bit(false);
         m.write_bit(true);
         m.write_bit_long(0);
       }},
      {"empty R2013: and the revision record", DxfVersion::AC1027, {},
       [](DwgBitWriter& m) {
         m.write_bit(true);
         m.write_bit(false);
         m.write_bit(true);
         m.write_bit_long(0);
         write_revision_fields(m);
       }},
      {"R2013 with only a silhouette has a wireframe", DxfVersion::AC1027, silhouettes,
       [](DwgBitWriter& m) {
         // The payload still counts as empty here; the wireframe has its own flag and is written
         // without any model data.
         m.write_bit(true);
         m.write_bit(true);   // wireframe
         m.write_bit(false);  // no point
         m.write_bit_long(0);
         m.write_bit(false);  // no wires
         // The silhouette count, then the one silhouette with its viewport id 7. The three vectors
         // and two clear bits after the id are the defaults of the type, as the test sets nothing
         // but the id.
         m.write_bit_long(1);
         m.write_bit_long_long(7);
         m.write_3bit_double({});
         m.write_3bit_double(Vector3::unit_z());
         m.write_3bit_double({0, 1, 0});
         m.write_bit(false);
         m.write_bit(false);
         m.write_bit(true);  // no second payload
         m.write_bit_long(0);
         write_revision_fields(m);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same(write_for(c.v, none, {}, {}, c.sil), expected(c.fill));
  }
}

// Calls the wire writer directly, without the payload around it, so the expected bits begin at the
// wire's first field.
TEST(AcisPayloadWriter, WireColoursAndTransform) {
  struct Case {
    Color color;
    std::int16_t stored;
  };
  // The stored colour is a 16-bit index: 256 for by-layer, 0 for by-block. A true colour has no
  // index to store and goes as 256, the same as by-layer, so its RGB values aren't in the wire.
  for (const Case c : {Case{Color::by_layer(), 256}, Case{Color::by_block(), 0}, Case{Color::index(5), 5},
                       Case{Color::true_color(1, 2, 3), 256}}) {
    SCOPED_TRACE(c.stored);
    entities::Wire wire;
    wire.wire_type = 3;
    wire.selection_marker = -2;
    wire.color = c.color;
    wire.acis_index = 9;
    wire.points = {{1, 2, 3}};
    wire.transform_present = true;
    // Only the shear flag is set, so the axes, the translation and the scale are written with
    // their identity defaults. The last of the three closing flags is the one that comes out true.
    wire.transform.value_or_emplace().has_shear = true;
    document::CadDocument doc = document::CadDocument::bare();
    doc.version = DxfVersion::AC1015;
    auto w = DwgObjectWriter::create(doc);
    ASSERT_TRUE(w.has_value());
    write_acis_wire(*w, wire);
    const Written want = expected([&](DwgBitWriter& m) {
      m.write_byte(3);
      m.write_bit_long(-2);
      m.write_bit_short(c.stored);
      m.write_bit_long(9);
      m.write_bit_long(1);
      m.write_3bit_double({1, 2, 3});
      m.write_bit(true);
      m.write_3bit_double({1, 0, 0});
      m.write_3bit_double({0, 1, 0});
      m.write_3bit_double({0, 0, 1});
      m.write_3bit_double({});
      m.write_3bit_double({1, 1, 1});
      m.write_bit(false);
      m.write_bit(false);
      m.write_bit(true);
    });
    expect_same({w->streams().main.to_bytes_snapshot(), w->streams().main.position_in_bits()}, want);
  }
}

// SAT text goes as text before 2004 (a 7.0 header as 4.0 for 13/14 and 2000) and as SAB from 2004.
TEST(AcisPayloadWriter, PayloadFormByRelease) {
  // The expected SAB comes from the library's own parser and writer. The test therefore checks
  // that the DWG writer makes the same conversion, not that the SAB encoding itself is right.
  const auto sab = entities::acis::SabWriter::write(*entities::acis::SatParser::parse(kSat700));
  ASSERT_TRUE(sab.has_value());
  struct Case {
    DxfVersion v;
    bool binary;
    // Left empty for the binary cases, which don't look at it.
    std::string_view head;  // of the SAT text read back
  };
  for (const Case c : {Case{DxfVersion::AC1012, false, "400 "}, Case{DxfVersion::AC1015, false, "400 "},
                       Case{DxfVersion::AC1018, true, ""}, Case{DxfVersion::AC1021, true, ""},
                       Case{DxfVersion::AC1032, true, ""}}) {
    SCOPED_TRACE(as_str(c.v));
    entities::AcisData a;
    a.sat_text = std::string(kSat700);
    a.materials = {{1, 2, 0x2A}};
    const Written w = write_for(c.v, a);
    const auto m = read_back(w, c.v);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->is_binary, c.binary);
    if (c.binary) {
      EXPECT_EQ(m->sab_data, *sab);
      // The materials go with SAB data only, from 2007.
      EXPECT_EQ(m->materials.size(), c.v >= DxfVersion::AC1021 ? 1u : 0u);
    } else {
      EXPECT_TRUE(m->sat_text.starts_with(c.head)) << m->sat_text;
      // Changing the header number alone wouldn't do, since the records differ too: the 7.0 body
      // starts with `$-1 -1 $-1 $1`, the 4.0 body below with `$-1 $1`. Parsing the text again
      // checks that header and records agree.
      EXPECT_TRUE(entities::acis::SatParser::parse(m->sat_text).has_value());
    }
  }
  // A 4.0 header is left as it is.
  entities::AcisData four;
  four.sat_text = "400 0 1 0\n8 drevanto 8 ACIS 4.0 24 Thu Jan 01 00:00:00 2023\n10 1e-006 1e-010\nbody $-1 $1 $-1 $-1 #\n";
  const auto m = read_back(write_for(DxfVersion::AC1015, four), DxfVersion::AC1015);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->sat_text, four.sat_text);
  // A SAB payload asked for as text before 2004 (binary flag clear) is written as its text.
  entities::AcisData from_sab;
  from_sab.sab_data = *sab;
  const auto t = read_back(write_for(DxfVersion::AC1015, from_sab), DxfVersion::AC1015);
  ASSERT_TRUE(t.has_value());
  EXPECT_FALSE(t->is_binary);
  EXPECT_TRUE(t->sat_text.starts_with("400 ")) << t->sat_text;
}

// A payload whose fields mostly differ from their defaults, so that a dropped or misplaced value
// shows when it is read back. The revision ends in the bytes 1 to 8 and the number 9, which the
// round trip looks for by position.
entities::AcisData full_payload(const AcisWriterBytes& sab) {
  entities::AcisData a;
  a.sab_data = sab;
  a.is_sab = true;
  a.version = 2;
  a.dwg_flag_1 = true;
  a.dwg_flag_2 = true;
  a.dwg_flag_3 = true;
  a.dwg_value = 4;
  a.dwg_point = {1.5, -2, 3};
  entities::Wire wire;
  wire.wire_type = 2;
  wire.selection_marker = 77;
  wire.color = Color::index(3);
  wire.acis_index = 5;
  wire.points = {{0, 0, 0}, {1, 1, 0}};
  // The same wire twice: the second one reads back correctly only if the first was read to its
  // exact end.
  a.wires = {wire, wire};
  entities::Silhouette s;
  s.viewport_id = 0x1234;
  s.target = {4, 5, 6};
  s.perspective = true;
  s.has_wires = true;
  s.wires = {wire};
  a.silhouettes = {s};
  a.materials = {{1, 2, 0x2A}, {3, 4, 0}};
  a.second_payload = entities::AcisSecondPayload{"", sab, true};
  a.revision = {true, 3, 4, 5, {1, 2, 3, 4, 5, 6, 7, 8}, 9};
  return a;
}

// Every value the writer takes reads back, and writing what was read gives the same bits.
TEST(AcisPayloadWriter, RoundTripsThroughTheReaderInEveryFamily) {
  const auto sab = entities::acis::SabWriter::write(*entities::acis::SatParser::parse(kSat700));
  ASSERT_TRUE(sab.has_value());
  const entities::AcisData a = full_payload(*sab);
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1021,
                             DxfVersion::AC1024, DxfVersion::AC1027, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    const Written w = write_for(v, a, a.dwg_point, a.wires, a.silhouettes);
    auto m = read_back(w, v);
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->acis_empty);
    // With `is_sab` set the payload stays binary even before 2004. The SAB case of
    // PayloadFormByRelease leaves the flag clear and gets text for the same data.
    EXPECT_TRUE(m->is_binary);
    EXPECT_EQ(m->sab_data, *sab);
    EXPECT_EQ(m->point, a.dwg_point);
    EXPECT_EQ(m->isoline_count, 4);
    ASSERT_EQ(m->wires.size(), 2u);
    EXPECT_EQ(m->wires[1].points, a.wires[1].points);
    EXPECT_EQ(m->wires[1].color, Color::index(3));
    ASSERT_EQ(m->silhouettes.size(), 1u);
    EXPECT_EQ(m->silhouettes[0].viewport_id, 0x1234);
    EXPECT_EQ(m->silhouettes[0].target, (Vector3{4, 5, 6}));
    EXPECT_EQ(m->silhouettes[0].wires.size(), 1u);
    ASSERT_TRUE(m->trailing_acis.has_value());
    EXPECT_EQ(m->trailing_acis->sab_data, *sab);
    // Materials are stored from AC1021 and the revision record from AC1027. In older releases they
    // are left out, and the reader's result is expected to hold no materials and zeros.
    const bool r2007 = v >= DxfVersion::AC1021, r2013 = v >= DxfVersion::AC1027;
    ASSERT_EQ(m->materials.size(), r2007 ? 2u : 0u);
    if (r2007) {
      EXPECT_EQ(m->materials[0].material_handle, 0x2Au);
    }
    EXPECT_EQ(m->end_marker, r2013 ? 9 : 0);
    EXPECT_EQ(m->revision_bytes[7], r2013 ? 8 : 0);
    // The read result is moved from here, so checks on `m` have to come before this line.
    const entities::AcisData back = acis_from_modeler_data(std::move(*m));
    // Comparing the second writing with the first also covers values that have no check of their
    // own above, such as the nested wires' points.
    expect_same(write_for(v, back, back.dwg_point, back.wires, back.silhouettes), w);
  }
}

// Returns the payload inside the entity, not a copy, so the pointer is good only while the entity
// lives. The casts rely on `kind()` naming the real type; other kinds give null.
const entities::AcisData* modeler_payload_of(const entities::Entity& e) {
  switch (e.kind()) {
    case entities::EntityType::Region: return &static_cast<const entities::Region&>(e).acis;
    case entities::EntityType::Solid3D: return &static_cast<const entities::Solid3D&>(e).acis;
    case entities::EntityType::Body: return &static_cast<const entities::Body&>(e).acis;
    default: return nullptr;
  }
}

// The text form a payload's model writes as, for comparing models across SAT and SAB.
std::string model_text(const entities::AcisData& a) {
  // A payload that can't be read gives an empty string, which the caller has to rule out before
  // comparing.
  if (a.is_sab) {
    auto r = entities::acis::SabReader::read_with_consumed(a.sab_data);
    return r ? entities::acis::SatWriter::write(r->document) : std::string();
  }
  auto d = entities::acis::SatParser::parse(a.sat_text);
  return d ? entities::acis::SatWriter::write(*d) : std::string();
}

// The fixtures' REGION, 3DSOLID and BODY models: written for their own release they read back to
// the same values and write again to the same bits; written for another release they change form
// (SAT before 2004, SAB from 2004) and keep their records.
TEST(AcisPayloadWriter, FixtureModelsRoundTrip) {
  DREVANTO_REQUIRE_FIXTURES();
  std::size_t same = 0, across = 0;
  for (const char* name : {"r14/example_r14.dwg", "r2000/TS1.dwg", "r2004/Surface.dwg", "r2000/Cone.dwg",
                           "r13/example_r13.dwg"}) {
    const auto path = drevanto::testing::fixtures_dir() / name;
    // A drawing that isn't there is passed over. If that leaves no model at all, the test ends as
    // skipped instead of passing without a check.
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    const AcisWriterBytes file = drevanto::testing::file_bytes(path);
    DwgReader reader(file);
    reader.failsafe = true;
    auto read = reader.read();
    ASSERT_TRUE(read.has_value());
    const DxfVersion own = read->document.version;
    for (const auto& e : read->document.entities) {
      const entities::AcisData* a = e ? modeler_payload_of(*e) : nullptr;
      if (a == nullptr || (a->sat_text.empty() && a->sab_data.empty())) continue;
      SCOPED_TRACE(e->handle());
      const Written w = write_for(own, *a, a->dwg_point, a->wires, a->silhouettes);
      auto m = read_back(w, own);
      ASSERT_TRUE(m.has_value());
      const entities::AcisData back = acis_from_modeler_data(std::move(*m));
      // A model held as text turns binary when its own release is 2004 or later, so the form read
      // back may differ from the entity's.
      EXPECT_EQ(back.is_sab, a->is_sab || own >= DxfVersion::AC1018);
      EXPECT_EQ(back.wires.size(), a->wires.size());
      EXPECT_EQ(back.silhouettes.size(), a->silhouettes.size());
      EXPECT_EQ(back.dwg_value, a->dwg_value);
      if (back.is_sab == a->is_sab && a->is_sab) {
        EXPECT_EQ(back.sab_data, a->sab_for_save());
      }
      // The comparison is with the first writing, not with the bits in the drawing file.
      expect_same(write_for(own, back, back.dwg_point, back.wires, back.silhouettes), w);
      ++same;
      // Picks a release on the other side of the 2004 change of form: a 2000 drawing is written as
      // AC1021, a 2004 one as AC1015.
      const DxfVersion other = own >= DxfVersion::AC1018 ? DxfVersion::AC1015 : DxfVersion::AC1021;
      auto o = read_back(write_for(other, *a, a->dwg_point, a->wires, a->silhouettes), other);
      ASSERT_TRUE(o.has_value());
      const entities::AcisData moved = acis_from_modeler_data(std::move(*o));
      EXPECT_EQ(moved.is_sab, other >= DxfVersion::AC1018);
      const auto before = model_text(*a), after = model_text(moved);
      // Without this check two unreadable models would both give empty text and equal counts of
      // zero.
      ASSERT_FALSE(after.empty());
      // Only the line counts are compared, because header and fields may change with the SAT
      // version while each record keeps its own line.
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(before.begin(), before.end(), '\n'));
      ++across;
    }
  }
  if (same == 0) GTEST_SKIP() << "no fixture drawing with modeler data found";
  std::printf("[acis] %zu models written back, %zu across releases\n", same, across);
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
