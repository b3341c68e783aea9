// Class-based object records: the reader chain by class name and the raw copy that keeps the rest.
#include <gtest/gtest.h>

#include <string>

#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dwg/dwg_document_builder/object_class_route.hpp"
#include "objects/associative.hpp"

namespace drevanto::io::dwg {
namespace {

using test::FieldWriter;
using test::RecordSpec;
using test::build_record;

struct ObjectRecord {
  DxfVersion version = DxfVersion::AC1018;
  std::uint16_t stored_type = 500;
  Handle handle = 0x200;
  Handle owner = 0x1C;
  std::function<void(FieldWriter& main, FieldWriter& text)> body;
  std::function<void(FieldWriter& handles)> handles;
};

std::vector<std::uint8_t> object_record_bytes(const ObjectRecord& rec) {
  RecordSpec spec;
  spec.version = rec.version;
  spec.type_code = rec.stored_type;
  const bool string_stream = family_or(rec.version, DwgVersion::AC15) >= DwgVersion::AC21;
  spec.main = [&](FieldWriter& m, std::int64_t) {
    m.h(rec.handle, 0);
    m.bs(0);   // no extended data
    m.bl(0);   // no reactors
    if (m.family() >= DwgVersion::AC18) m.b(true);  // no extension dictionary
    if (rec.version >= DxfVersion::AC1027) m.b(false);
    FieldWriter scratch(rec.version);
    if (rec.body) rec.body(m, string_stream ? scratch : m);
  };
  if (string_stream)
    spec.text = [&](FieldWriter& t) {
      FieldWriter scratch(rec.version);
      if (rec.body) rec.body(scratch, t);
    };
  spec.handles = [&](FieldWriter& h) {
    h.h(rec.owner, 4);
    if (h.family() < DwgVersion::AC18) h.h(0, 3);
    if (rec.handles) rec.handles(h);
  };
  return build_record(spec);
}

struct ObjectHarness {
  ClassMaps classes;
  DecodedChunk chunk;

  void add_class(std::int16_t number, const std::string& dxf, const std::string& defining) {
    classes.class_dxf_names[number] = dxf;
    classes.class_defining_names[number] = defining;
  }

  std::string decode(const ObjectRecord& rec) {
    const auto bytes = object_record_bytes(rec);
    DwgObjectReader reader(test::shared(bytes), {{rec.handle, 0}}, rec.version);
    auto framed = reader.read_record_at(0);
    if (!framed) return "framing: " + framed.error().message();
    chunk.dxf_version = rec.version;
    TableNames names;
    DecodeContext ctx;
    ctx.reader = &reader;
    ctx.names = &names;
    ctx.classes = &classes;
    ctx.dxf_version = rec.version;
    decode_record(ctx, rec.handle, rec.stored_type, static_cast<std::int16_t>(rec.stored_type), framed->second, chunk);
    const auto err = framed->second.check_error();
    return err ? std::string() : err.error().message();
  }

  template <typename T>
  const T* only() const {
    EXPECT_EQ(chunk.objects.size(), 1u);
    if (chunk.objects.empty()) return nullptr;
    return chunk.objects.begin()->second.template as<T>();
  }
};

TEST(ObjectClassRoute, AssociativeRecordsBecomeAssociativeObjects) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    ObjectHarness h;
    h.add_class(500, "ACDBPERSSUBENTMANAGER", "");
    ObjectRecord rec;
    rec.version = v;
    rec.body = [](FieldWriter& m, FieldWriter&) {
      for (int i = 1; i <= 5; ++i) m.bl(i);
      m.bl(0);
    };
    ASSERT_EQ(h.decode(rec), "");
    const auto* o = h.only<objects::AssociativeObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, "ACDBPERSSUBENTMANAGER");
    EXPECT_EQ(o->class_name, "AcDbPersSubentManager") << "taken from the names table when the list has none";
    EXPECT_EQ(o->owner, 0x1Cu);
    EXPECT_EQ(o->dxf_version, v);
    const auto* m = std::get_if<objects::PersSubentManagerData>(&o->data);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->header_values[4], 5u);
    EXPECT_TRUE(h.chunk.not_yet_built.empty());
  }
}

TEST(ObjectClassRoute, UnknownClassesAreKeptRawUnderTheirName) {
  struct Case {
    bool listed;
    std::string dxf_name;
    std::string expected;
  };
  for (const Case& c : {Case{true, "VENDORTHING", "VENDORTHING"}, Case{true, "ACDBASSOCACTIONBODY", "ACDBASSOCACTIONBODY"},
                        Case{false, "", "DWG_OBJ_600"}, Case{true, "", ""}}) {
    SCOPED_TRACE(c.expected);
    ObjectHarness h;
    ObjectRecord rec;
    rec.stored_type = c.listed ? 501 : 600;
    if (c.listed) h.add_class(501, c.dxf_name, "VendorDbThing");
    rec.body = [](FieldWriter& m, FieldWriter&) { m.bl(42); };
    ASSERT_EQ(h.decode(rec), "");
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, c.expected);
    ASSERT_NE(o->raw_record, nullptr);
    EXPECT_FALSE(o->raw_record->data.empty());
    EXPECT_FALSE(o->pairs.has_value()) << "a raw copy has no pairs to write";
    EXPECT_TRUE(h.chunk.not_yet_built.empty());
  }
}

TEST(ObjectClassRoute, RawClassNamesKeepTheirRemainingBits) {
  ObjectHarness h;
  h.add_class(502, "NpoCollection", "AcDbNpoCollection");
  ObjectRecord rec;
  rec.stored_type = 502;
  rec.body = [](FieldWriter& m, FieldWriter&) { m.rc(0xA5); };
  rec.handles = [](FieldWriter& hs) { hs.h(0x333, 5); };
  ASSERT_EQ(h.decode(rec), "");
  const auto* o = h.only<objects::RegisteredClassObject>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dxf_name, "NPOCOLLECTION");
  EXPECT_EQ(o->class_name, "AcDbNpoCollection");
  ASSERT_FALSE(o->references.empty());
  EXPECT_EQ(o->references.front().handle, 0x333u);
  EXPECT_NE(o->raw_record, nullptr);
}

TEST(ObjectClassRoute, AnAssociativeBodyThatDoesNotDecodeIsKeptRaw) {
  ObjectHarness h;
  h.add_class(500, "ACDBASSOCNETWORK", "AcDbAssocNetwork");
  ObjectRecord rec;
  rec.body = [](FieldWriter& m, FieldWriter&) {
    m.bs(1);
    m.bl(0);
    m.bl(0);
    m.bl(0);
    m.bl(1000000);  // dependencies far beyond the record
  };
  EXPECT_EQ(h.decode(rec), "") << "the record's own streams stay clean";
  const auto* o = h.only<objects::StoredRecordObject>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dxf_name, "ACDBASSOCNETWORK");
  EXPECT_NE(o->raw_record, nullptr);
}

}  // namespace
}  // namespace drevanto::io::dwg
