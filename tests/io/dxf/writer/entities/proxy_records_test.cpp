/*
 * Checks, group by group and in memory, what the writers put out for proxy entities, proxy objects
 * and records kept raw. Builders such as sample_proxy and sample_body supply a record, a
 * WriterHarness made for one target release takes the writer's output, and small helpers cut that
 * output down to codes, values or bytes for comparison. The expectations turn on the target
 * release and on the stored drawing version, which together pick the group codes. Tests share no
 * state, since each makes its own harness; the last one goes through the whole document writer
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/unknown_entity.hpp"
#include "entity_test_support.hpp"
#include "io/dxf/writer/section_writer/associative_objects.hpp"
#include "io/dxf/writer/section_writer/data_objects.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "io/dxf/writer/section_writer/entities/entity_body.hpp"
#include "io/dxf/writer/section_writer/entities/proxy_entities.hpp"
#include "objects/registered_class_envelope.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using objects::ProxyPayload;
using objects::ReferenceKind;
using testing::Pairs;
using testing::WriterHarness;
using Bytes = std::vector<std::uint8_t>;

Pairs trimmed(Pairs p) {
  // Padding on the left depends on the group code, so it is dropped before values are compared. A
  // value of blanks alone becomes empty, because find_first_not_of then returns npos and erase
  // takes the whole string.
  for (auto& [c, v] : p) v.erase(0, v.find_first_not_of(' '));
  return p;
}

// The groups from the proxy's subclass marker on, without it.
Pairs after_marker(const Pairs& p, std::string_view marker) {
  Pairs out;
  bool after = false;
  for (const auto& [c, v] : p) {
    // Copying comes before the marker check, so the marker pair itself stays out. The flag is
    // never cleared again: everything up to the end of the output is returned, and a missing
    // marker gives an empty list, which the comparisons then report.
    if (after) out.emplace_back(c, v);
    if (c == "100" && v == marker) after = true;
  }
  return trimmed(out);
}

std::vector<std::string> codes_of(const Pairs& p) {
  std::vector<std::string> out;
  for (const auto& [c, v] : p) out.push_back(c);
  return out;
}

// Returns the first match only, so for a code that repeats, such as 330 or 310, the later groups
// are not seen here.
std::string value_of(const Pairs& p, std::string_view code) {
  for (const auto& [c, v] : p)
    if (c == code) return v;
  // A visible word rather than an empty string, so that a missing group cannot pass for one
  // written with an empty value. Some tests compare with it to prove that a group was not written.
  return "<absent>";
}

// The bytes of every group of `code` (310 by default) in order, decoded from hexadecimal.
Bytes binary_of(const Pairs& p, std::string_view code = "310") {
  Bytes out;
  for (const auto& [c, v] : p) {
    if (c != code) continue;
    // Two digits make one byte, so "AAB8" gives 0xAA, 0xB8. Joining the groups hides where the
    // writer split a long run; tests that care about the split compare the codes instead.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(v.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Bytes that differ from their neighbours, so a lost, doubled or swapped piece shows up. The value
// wraps at 256: counting(300) runs from 0 to 255 and then from 0 to 43.
Bytes counting(std::size_t n, std::uint8_t start = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(start + i);
  return b;
}

// A proxy with every part filled. Both bit counts end inside a byte: 200 bytes could hold 1600
// bits but 1597 are declared, and 3 bytes could hold 24 but 20 are. This lets a test see both the
// exact count and the clearing of the leftover bits.
entities::ProxyEntityData sample_proxy(std::int32_t drawing_version) {
  entities::ProxyEntityData p;
  p.class_id = 520;
  p.drawing_version = drawing_version;
  p.maintenance_version = 3;
  p.source_data_format = true;
  p.graphics_payload = ProxyPayload::from_whole_bytes(counting(4, 0xA0));
  p.data_payload = ProxyPayload::from_bytes(counting(200), 1597, true);  // bit count as held
  p.string_payload = ProxyPayload::from_bytes(counting(3, 0xF0), 20, true);
  // One reference of each kind, in an order that is not sorted by group code, so the test also
  // shows that the writer keeps the stored order. Undefined and SoftPointer both come out as 330.
  p.object_references = {{0x11, ReferenceKind::Undefined},  {0x12, ReferenceKind::SoftOwner},
                         {0x13, ReferenceKind::HardOwner},  {0x14, ReferenceKind::SoftPointer},
                         {0x15, ReferenceKind::HardPointer}};
  return p;
}

entities::EntityCommon sample_common() {
  entities::EntityCommon c;
  c.handle = 0x2A;
  c.layer = "0";
  return c;
}

// Two conditions decide whether the string bits get a count and a 311 run of their own: the target
// must be AC1021 or later and the stored drawing version must be above 26. The cases miss each
// condition in turn: AC1018 with 27 is too old a target, AC1021 with 26 too old a format. From
// AC1024 on the count codes change from 92, 96 and 93 to 160, 162 and 161, and AC1032 splits 95
// into 71 and 97.
TEST(ProxyEntityWriter, GroupOrderByRelease) {
  const std::vector<std::string> refs = {"330", "350", "360", "330", "340", "94"};
  struct Case {
    const char* name;
    DxfVersion v;
    // The drawing version stored in the proxy, which is independent of the target release v.
    std::int32_t d;
    std::vector<std::string> head;  // codes before the 310 runs
  };
  const Case cases[] = {
      {"AC1018", DxfVersion::AC1018, 27, {"90", "91", "95", "70", "92", "310", "93"}},
      {"AC1021 d 27", DxfVersion::AC1021, 27, {"90", "91", "95", "70", "92", "310", "96", "311", "93"}},
      {"AC1021 d 26", DxfVersion::AC1021, 26, {"90", "91", "95", "70", "92", "310", "93"}},
      {"AC1024 d 26", DxfVersion::AC1024, 26, {"90", "91", "95", "70", "160", "310", "161"}},
      {"AC1027 d 27", DxfVersion::AC1027, 27, {"90", "91", "95", "70", "160", "310", "162", "311", "161"}},
      {"AC1032 d 27", DxfVersion::AC1032, 27, {"90", "91", "71", "97", "70", "160", "310", "162", "311", "161"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriterHarness h(c.v);
    ASSERT_TRUE(write_proxy_entity(h.s, sample_common(), sample_proxy(c.d), 0x1F));
    const Pairs all = h.pairs();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"0", "ACAD_PROXY_ENTITY"}));
    const Pairs p = after_marker(all, "AcDbProxyEntity");
    std::vector<std::string> want = c.head;
    // 200 entity bytes (and, without a run of their own, 3 string bytes): two pieces.
    want.insert(want.end(), {"310", "310"});
    // The references follow the data in stored order, and the closing 94 is part of the expected
    // list, so anything written after it would fail the comparison.
    want.insert(want.end(), refs.begin(), refs.end());
    EXPECT_EQ(codes_of(p), want);
    EXPECT_EQ(value_of(p, "90"), "498");
    EXPECT_EQ(value_of(p, "91"), "520");
    if (c.v >= DxfVersion::AC1032) {
      EXPECT_EQ(value_of(p, "71"), std::to_string(c.d));
      EXPECT_EQ(value_of(p, "97"), "3");
    } else {
      // Both versions share one number, the maintenance version in the upper half: 3 * 65536 + 27
      // = 196635.
      EXPECT_EQ(value_of(p, "95"), std::to_string(3 * 65536 + c.d));
    }
    EXPECT_EQ(value_of(p, "70"), "1");
    // The count is in bits and covers the entity data alone. It stays 1597 even in the cases where
    // the string bytes are appended behind that data.
    EXPECT_EQ(value_of(p, c.v >= DxfVersion::AC1024 ? "161" : "93"), "1597");
    if (c.d > 26 && c.v >= DxfVersion::AC1021) {
      EXPECT_EQ(value_of(p, c.v >= DxfVersion::AC1024 ? "162" : "96"), "20");
    }
    EXPECT_EQ(value_of(p, "94"), "0");
    // Graphics first, then the entity data; the string bits (20: the low bits of the last byte
    // cleared) as their own 311 run where they have their count, else behind the data.
    const bool own_run = c.d > 26 && c.v >= DxfVersion::AC1021;
    const Bytes strings = {0xF0, 0xF1, 0xF0};
    // Graphics and entity data both use 310, so binary_of returns them as one sequence: 4 graphics
    // bytes, 200 data bytes and, without a run of their own, 3 string bytes, 207 in all.
    Bytes want_bytes = counting(4, 0xA0);
    Bytes entity = counting(200);
    entity.back() = 0xC0;  // 1597 bits: the three unused low bits of 0xC7 cleared
    want_bytes.insert(want_bytes.end(), entity.begin(), entity.end());
    if (!own_run) want_bytes.insert(want_bytes.end(), strings.begin(), strings.end());
    EXPECT_EQ(binary_of(p), want_bytes);
    EXPECT_EQ(binary_of(p, "311"), own_run ? strings : Bytes{});
  }
}

// The proxy's own graphics take precedence over those in the common entity data, which are used
// only when the proxy has none. The common head must not write them as well, or a reader would
// meet the same graphics twice in one record.
TEST(ProxyEntityWriter, GraphicsSourceAndTheHeadLeavesThemOut) {
  struct Case {
    const char* name;
    bool own;
    bool common;
    Bytes want;
  };
  const Case cases[] = {
      {"own graphics win", true, true, counting(4, 0xA0)},
      {"common graphics stand in", false, true, {0x55, 0x66}},
      {"none anywhere", false, false, {}},
  };
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1027}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::string(as_str(v)));
      entities::ProxyEntityData p = sample_proxy(20);
      if (!c.own) p.graphics_payload = {};
      // With the data and string payloads empty, a 310 group can only come from graphics, so the
      // byte checks below need no splitting.
      p.data_payload = {};
      p.string_payload = {};
      entities::EntityCommon common = sample_common();
      if (c.common) common.proxy_graphics_mut() = Bytes{0x55, 0x66};
      WriterHarness h(v);
      ASSERT_TRUE(write_proxy_entity(h.s, common, p, 0x1F));
      const Pairs all = trimmed(h.pairs());
      const std::string count_code = v >= DxfVersion::AC1024 ? "160" : "92";
      // Exactly one count group in the whole record, the proxy's own.
      int counts = 0;
      for (const auto& [code, value] : all) counts += code == count_code ? 1 : 0;
      EXPECT_EQ(counts, 1);
      const Pairs body = after_marker(all, "AcDbProxyEntity");
      // The count group is written even when there are no graphics, with the value 0 and no 310
      // after it.
      EXPECT_EQ(value_of(body, count_code), std::to_string(c.want.size()));
      EXPECT_EQ(binary_of(body), c.want);
      // The same check over the whole record, head included: in the first case the common bytes 55
      // 66 must appear nowhere, and in the second they must appear once.
      EXPECT_EQ(binary_of(all), c.want);
    }
  }
}

// An entity of a registered class has no groups of its own here: its name, class name, properties
// and raw bits are packed into one envelope, which travels as the proxy's entity data. The test
// unpacks the written bytes again to show that nothing is lost on the way.
TEST(ProxyEntityWriter, ClassEntityWritesItsEnvelopeAsEntityData) {
  const std::vector<objects::SemanticProperty> props = {
      {"AcDbMyThing", 1, objects::SemanticPropertyValue(std::in_place_index<0>, "label")},
      {"", 90, objects::SemanticPropertyValue(std::in_place_index<4>, std::int32_t{-4})}};
  // 300 bytes with 2395 bits, which is 299 whole bytes and 3 bits more. The envelope itself is
  // counted in whole bytes, so it has to carry this odd count inside.
  const ProxyPayload raw = ProxyPayload::from_bytes(counting(300), 2395, true);
  const std::vector<objects::ObjectReference> refs = {{0x40, ReferenceKind::HardOwner}};
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    WriterHarness h(v);
    entities::EntityCommon common = sample_common();
    common.proxy_graphics_mut() = Bytes{9, 8, 7};
    ASSERT_TRUE(write_registered_class_entity(h.s, common, "MYTHING", "AcDbMyThing", raw, props, refs, 0x1F));
    const Pairs all = h.pairs();
    EXPECT_EQ(all.front().second, "ACAD_PROXY_ENTITY");
    const Pairs body = after_marker(all, "AcDbProxyEntity");
    EXPECT_EQ(value_of(body, "90"), "498");
    EXPECT_EQ(value_of(body, "91"), "499");
    if (v < DxfVersion::AC1032) {
      EXPECT_EQ(value_of(body, "95"), "0");
    } else {
      EXPECT_EQ(value_of(body, "71"), "0");
      EXPECT_EQ(value_of(body, "97"), "0");
    }
    // The version written is 0, so no separate string run is due, not even for AC1032.
    EXPECT_EQ(value_of(body, "96"), "<absent>");
    EXPECT_EQ(value_of(body, "162"), "<absent>");
    EXPECT_EQ(value_of(body, "360"), "40");
    // The raw 70 line: right-aligned boolean.
    bool seen70 = false;
    for (const auto& [c, val] : all)
      if (c == "70") {
        // The padding can be checked only on the untrimmed pairs, as after_marker strips it. The
        // flag seen70 keeps the loop from passing when no 70 group was written at all.
        EXPECT_EQ(val, "     0");
        seen70 = true;
      }
    EXPECT_TRUE(seen70);
    const Bytes bytes = binary_of(body);
    // Guards the iterator arithmetic that follows: the first three bytes are the common graphics
    // and the rest is the envelope.
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{9, 8, 7}));
    const Bytes envelope(bytes.begin() + 3, bytes.end());
    EXPECT_EQ(value_of(body, v >= DxfVersion::AC1024 ? "161" : "93"), std::to_string(8 * envelope.size()));
    // What a later read gets back from the entity data.
    const auto d = objects::decode_registered_class_envelope(ProxyPayload::from_whole_bytes(envelope));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->dxf_name, "MYTHING");
    EXPECT_EQ(d->class_name, "AcDbMyThing");
    EXPECT_EQ(d->properties, props);
    // Compared with what the payload holds, not with counting(300), so the check does not depend
    // on how the payload treats the unused bits of its last byte.
    EXPECT_EQ(d->payload.data(), raw.data());
    EXPECT_EQ(d->payload.bit_count, raw.bit_count);
    EXPECT_TRUE(d->payload.bit_count_given);
  }
}

// A proxy object shares the payload groups with the entity but has 499 in its 90 group and no
// graphics count. Version 0x1F is 31 and maintenance 1, so 95 holds 65536 + 31 = 65567. As 31 is
// above 26 and the target is AC1021, the string run 96 and 311 comes out, ahead of the data.
TEST(ProxyEntityWriter, ProxyObjectUsesTheSameGroups) {
  objects::ProxyObject o;
  o.handle = 0x90;
  o.owner = 0x0C;
  o.class_id = 512;
  o.dwg_version = 0x1F;
  o.maintenance_version = 1;
  o.data = ProxyPayload::from_bytes(Bytes{0xAA, 0xBB}, 16, true);
  o.string_data = ProxyPayload::from_bytes(Bytes{0xCC}, 8, true);
  o.references = {{0x91, ReferenceKind::SoftPointer}};
  WriterHarness h(DxfVersion::AC1021);
  ASSERT_TRUE(write_proxy_object(h.s, o));
  const Pairs all = trimmed(h.pairs());
  const Pairs want = {{"0", "ACAD_PROXY_OBJECT"}, {"5", "90"},  {"330", "C"},   {"100", "AcDbProxyObject"},
                      {"90", "499"},               {"91", "512"}, {"95", "65567"}, {"70", "0"},
                      {"96", "8"},                 {"311", "CC"}, {"93", "16"},  {"310", "AABB"}, {"330", "91"},
                      {"94", "0"}};
  EXPECT_EQ(all, want);
}

// Calls the payload writer directly, so no record head appears. The data count and the closing 94
// are written even when both are 0. Here class_id fills the 90 group and 91 stays 0, whereas
// class_id of ProxyEntityData fills 91.
TEST(ProxyEntityWriter, EmptyPayloadsStillCloseTheReferenceList) {
  WriterHarness h(DxfVersion::AC1015);
  ProxyPayloadGroups g;
  g.class_id = 499;
  ASSERT_TRUE(write_proxy_payload(h.text, DxfVersion::AC1015, g));
  EXPECT_EQ(trimmed(h.pairs()), (Pairs{{"90", "499"}, {"91", "0"}, {"95", "0"}, {"70", "0"}, {"93", "0"}, {"94", "0"}}));
}

// The body of a stored DWG record. 14 of the 16 data bits count, so 0xBB is written as 0xB8 and
// the 310 group reads AAB8. Strings are handed over only for a format above 26, following the same
// limit as the writer. The null reference is there to show that it is kept as a group with the
// value 0.
objects::ProxyBody sample_body(std::int32_t drawing_format) {
  objects::ProxyBody b;
  b.class_number = 510;
  b.drawing_format = drawing_format;
  b.maintenance_version = 3;
  // 14 bits: the unused low bits of the last byte are written cleared.
  static const Bytes data{0xAA, 0xBB}, strings{0xCC};
  const std::vector<objects::ObjectReference> refs = {{0x91, ReferenceKind::SoftPointer}, {0, ReferenceKind::HardPointer}};
  b.assign({data, 14, true}, drawing_format > 26 ? objects::ProxyPayloadView{strings, 8, true} : objects::ProxyPayloadView{},
           refs);
  return b;
}

// A DWG record kept raw is written as the CAD program's proxy of it: its class number, the
// format of its bits, its data and string bits and every reference, null ones too. Its string
// bits (and their count) come only with a format that files strings apart.
TEST(ProxyEntityWriter, StoredDwgRecordIsWrittenAsAProxyObject) {
  struct Case {
    DxfVersion target;
    std::int32_t format;
    Pairs payload;
  };
  const Pairs refs = {{"330", "91"}, {"340", "0"}, {"94", "0"}};
  const Case cases[] = {
      {DxfVersion::AC1018, 25, {{"90", "499"}, {"91", "510"}, {"95", "196633"}, {"70", "0"}, {"93", "14"}, {"310", "AAB8"}}},
      {DxfVersion::AC1021, 27, {{"90", "499"}, {"91", "510"}, {"95", "196635"}, {"70", "0"}, {"96", "8"}, {"311", "CC"}, {"93", "14"}, {"310", "AAB8"}}},
      {DxfVersion::AC1032, 33, {{"90", "499"}, {"91", "510"}, {"71", "33"}, {"97", "3"}, {"70", "0"}, {"162", "8"}, {"311", "CC"}, {"161", "14"}, {"310", "AAB8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(as_str(c.target));
    objects::StoredRecordObject o;
    o.dxf_name = "AECC_SETTINGS_NODE";
    o.handle = 0x90;
    o.owner = 0x0C;
    o.reactors = {0x0C};
    o.proxy = sample_body(c.format);
    WriterHarness h(c.target);
    // Starts as the opposite of the expected answer, here and for the purge preventer below, so
    // the test passes only if the call really sets it.
    bool written = false;
    ASSERT_TRUE(write_stored_record(h.s, o, written));
    EXPECT_TRUE(written);
    // Handle C stands here twice with different meanings: inside the 102 braces it is a reactor,
    // after them the owner. The order of the two is part of the check.
    Pairs want = {{"0", "ACAD_PROXY_OBJECT"}, {"5", "90"},  {"102", "{ACAD_REACTORS"}, {"330", "C"},
                  {"102", "}"},                {"330", "C"}, {"100", "AcDbProxyObject"}};
    want.insert(want.end(), c.payload.begin(), c.payload.end());
    want.insert(want.end(), refs.begin(), refs.end());
    EXPECT_EQ(trimmed(h.pairs()), want);
  }
  // A purge preventer is rebuilt by the CAD program: not written, in any form.
  objects::StoredRecordObject preventer;
  preventer.dxf_name = "ACDBDYNAMICBLOCKPURGEPREVENTERVERSION";
  // A complete body is supplied, so a lack of data cannot be why the record is left out. The call
  // still succeeds; only the flag and the empty output tell the caller that nothing was written.
  preventer.proxy = sample_body(25);
  WriterHarness h;
  bool written = true;
  ASSERT_TRUE(write_stored_record(h.s, preventer, written));
  EXPECT_FALSE(written);
  EXPECT_TRUE(h.out.empty());
}

// The registered-class object: as a proxy carrying its envelope while its flag is set, under its
// own name with its kept groups and references once it is clear.
TEST(ProxyEntityWriter, RegisteredClassObjectTakesTheFormItsFlagNames) {
  objects::RegisteredClassObject o;
  o.handle = 0x91;
  o.owner = 0x0C;
  o.dxf_name = "NPOCOLLECTION";
  o.class_name = "AcDbImpNonPersistentObjectsCollection";
  o.properties = {{"AcDbImpNonPersistentObjectsCollection", 90, std::int32_t{2}}};
  o.references = {{0x92, ReferenceKind::HardOwner}};
  {
    // The flag is not touched before this call, so this block also pins the default, which is the
    // proxy form.
    WriterHarness h(DxfVersion::AC1018);
    ASSERT_TRUE(write_registered_class_object(h.s, o));
    const Pairs all = trimmed(h.pairs());
    ASSERT_GE(all.size(), 6u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"0", "ACAD_PROXY_OBJECT"}));
    EXPECT_EQ(value_of(all, "90"), "499");
    EXPECT_EQ(value_of(all, "91"), "499");
  }
  // With the flag clear, the property's marker becomes a 100 group and 90 holds the property's own
  // value 2, not the 499 of the proxy form. The reference list still ends with 94.
  o.write_as_proxy = 0;
  WriterHarness h(DxfVersion::AC1018);
  ASSERT_TRUE(write_registered_class_object(h.s, o));
  EXPECT_EQ(trimmed(h.pairs()), (Pairs{{"0", "NPOCOLLECTION"},
                                       {"5", "91"},
                                       {"330", "C"},
                                       {"100", "AcDbImpNonPersistentObjectsCollection"},
                                       {"90", "2"},
                                       {"360", "92"},
                                       {"94", "0"}}));
}

// An entity of a class no reader knows: 90 498, its class number, its versions, the common data's
// graphics (92 0 without any), its bits and references.
TEST(ProxyEntityWriter, UnknownEntityFromDwgWritesItsProxyBody) {
  for (const bool with_graphics : {true, false}) {
    SCOPED_TRACE(with_graphics);
    entities::UnknownEntity u = entities::UnknownEntity::make("VENDORWALL");
    u.common = sample_common();
    if (with_graphics) u.common.proxy_graphics_mut() = counting(3, 0xE0);
    // These bytes must not show up in the output: the 310 data comes from the proxy body below, as
    // AAB8.
    u.raw_data = Bytes{1, 2, 3};
    u.proxy = sample_body(25);
    WriterHarness h(DxfVersion::AC1018);
    ASSERT_TRUE(write_entity_body(h.s, u, 0x1F));
    const Pairs all = h.pairs();
    EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"0", "ACAD_PROXY_ENTITY"}));
    EXPECT_EQ(value_of(all, "8"), "0");
    Pairs want = {{"90", "498"}, {"91", "510"}, {"95", "196633"}, {"70", "0"}, {"92", with_graphics ? "3" : "0"}};
    if (with_graphics) want.emplace_back("310", "E0E1E2");
    for (const auto& p : Pairs{{"93", "14"}, {"310", "AAB8"}, {"330", "91"}, {"340", "0"}, {"94", "0"}}) want.push_back(p);
    EXPECT_EQ(after_marker(all, "AcDbProxyEntity"), want);
    const std::vector<std::string> codes = codes_of(all);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "310"), with_graphics ? 2 : 1)
        << "the head writes no graphics of its own";
  }
}

TEST(RawGroupWriter, UnknownEntityFromDxfWritesHeadThenGroupsInOrder) {
  entities::UnknownEntity u = entities::UnknownEntity::make("ZOMBIE");
  u.common = sample_common();
  // The text with a caret and a line break tests escaping: a caret gains a blank after it and the
  // break becomes \P, since a raw line break would split the value and shift all later pairs. The
  // two groups with code 1 show that repeats keep their places.
  u.raw_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbZombie"}, {1, "a^b\nc"}, {40, "2.5"}, {1, "z"}};
  WriterHarness h(DxfVersion::AC1027);
  ASSERT_TRUE(write_entity_body(h.s, u, 0x1F));
  const Pairs all = h.pairs();
  // Needed before taking the last four pairs, as stepping back past the beginning of a shorter
  // list is undefined.
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(all.front(), (std::pair<std::string, std::string>{"0", "ZOMBIE"}));
  EXPECT_EQ(value_of(all, "5"), "2A");
  const Pairs tail(all.end() - 4, all.end());
  EXPECT_EQ(tail, (Pairs{{"100", "AcDbZombie"}, {"1", "a^ b\\Pc"}, {"40", "2.5"}, {"1", "z"}}));
  EXPECT_EQ(value_of(all, "8"), "0");
}

// Raw DWG bits without their proxy body have no DXF form: nothing is written, and the failure is
// the not-implemented kind the entity section counts and reports.
TEST(RawGroupWriter, UnknownEntityFromDwgWritesNothing) {
  entities::UnknownEntity u = entities::UnknownEntity::make("DWG_TYPE_77");
  u.common = sample_common();
  u.raw_data = Bytes{1, 2, 3};
  u.dwg_type_code = 77;
  WriterHarness h(DxfVersion::AC1027);
  const WriteResult r = write_entity_body(h.s, u, 0x1F);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), DxfError::Kind::NotImplemented);
  // The refusal has to come before the head is written. The rest of the section goes on after this
  // kind of failure, so a head already out would leave a broken record in the file.
  EXPECT_TRUE(h.out.empty());
}

// The handle and the owner are among the stored groups, so the writer adds only the 0 group with
// the name. Text is still escaped as it is for unknown entities.
TEST(RawGroupWriter, FormatRecordIsItsGroupsWithoutAHead) {
  const std::vector<std::pair<std::int32_t, std::string>> groups = {
      {5, "2B"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {1, "x\ny"}};
  WriterHarness h;
  ASSERT_TRUE(write_raw_group_record(h.text, "Format", groups));
  EXPECT_EQ(h.pairs(), (Pairs{{"0", "Format"}, {"5", "2B"}, {"330", "1F"}, {"100", "AcDbEntity"}, {"8", "0"},
                              {"1", "x\\Py"}}));
}

// In a whole document: the unknown entity kept as DWG bits is left out and reported by kind, the
// one kept as DXF groups is written, and a proxy object lands in OBJECTS.
TEST(RawGroupWriter, DocumentLeavesOutOnlyTheRawDwgUnknownEntity) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  entities::UnknownEntity raw = entities::UnknownEntity::make("DWG_TYPE_77");
  raw.common.owner = model;
  raw.raw_data = Bytes{1, 2, 3};
  const Handle raw_handle = doc.add_entity(raw);
  entities::UnknownEntity kept = entities::UnknownEntity::make("ZOMBIE");
  kept.common.owner = model;
  kept.raw_pairs = std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbZombie"}, {1, "kept"}};
  const Handle kept_handle = doc.add_entity(kept);
  objects::ProxyObject proxy;
  proxy.handle = doc.allocate_handle();
  proxy.class_id = 600;
  // Taken before the object is moved into its box, since the check at the end needs it.
  const Handle proxy_handle = proxy.handle;
  doc.insert_object(objects::ObjectBox(std::move(proxy)));

  std::string out;
  DxfTextWriter w(out);
  DocumentWriteReport report;
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1027, &report));
  // Writing succeeds although an entity was left out, so this report is where the loss becomes
  // visible, as one entry for the kind with its count.
  ASSERT_EQ(report.unwritten_entities.size(), 1u);
  EXPECT_EQ(report.unwritten_entities[0].first, entities::EntityType::UnknownEntity);
  EXPECT_EQ(report.unwritten_entities[0].second, 1u);
  EXPECT_EQ(out.find("DWG_TYPE_77"), std::string::npos);
  // The line ends on both sides make the search match a whole handle value; without them a short
  // handle would also be found inside a longer one.
  EXPECT_EQ(out.find("\r\n  5\r\n" + hex_upper(raw_handle).substr(2) + "\r\n"), std::string::npos);
  EXPECT_NE(out.find("  0\r\nZOMBIE\r\n  5\r\n" + hex_upper(kept_handle).substr(2) + "\r\n"), std::string::npos);
  const std::size_t objects_at = out.find("\r\nOBJECTS\r\n");
  ASSERT_NE(objects_at, std::string::npos);
  // The search starts at the section name, so a proxy record written in an earlier section would
  // not satisfy it.
  EXPECT_NE(out.find("  0\r\nACAD_PROXY_OBJECT\r\n  5\r\n" + hex_upper(proxy_handle).substr(2) + "\r\n", objects_at),
            std::string::npos);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer
