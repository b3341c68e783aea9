// Class-based object records: the reader chain by class name and the raw copy that keeps the rest.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "io/dwg/dwg_document_builder/dgn_line_style_maps.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dwg/dwg_document_builder/object_class_route.hpp"
#include "objects/associative.hpp"
#include "objects/class_object.hpp"
#include "objects/render_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/geodata.hpp"
#include "objects/context_data.hpp"
#include "objects/dynamic_block.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::ObjectRecord;
using test::object_record_bytes;

struct ObjectHarness {
  ClassMaps classes;
  DecodedChunk chunk;
  bool keep_records = true;

  void add_class(std::int16_t number, const std::string& dxf, const std::string& defining) {
    classes.class_dxf_names[number] = dxf;
    classes.class_defining_names[number] = defining;
  }

  // `code` is the dispatch code the catalogue gives a class number; by default the stored one.
  std::string decode(const ObjectRecord& rec, std::optional<std::int16_t> code = std::nullopt) {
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
    ctx.keep_entity_records = keep_records;
    decode_record(ctx, rec.handle, rec.stored_type, code.value_or(static_cast<std::int16_t>(rec.stored_type)),
                  framed->second, chunk);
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

// A VBA project of release 13 or 14 has no body layout the reader knows: the record is kept raw
// under its name, with a note, not dropped. From release 2000 it decodes as a class object.
TEST(ObjectClassRoute, VbaProjectBeforeRelease2000IsKeptRaw) {
  for (const DxfVersion v : {DxfVersion::AC1014, DxfVersion::AC1015}) {
    SCOPED_TRACE(static_cast<int>(v));
    ObjectHarness h;
    ObjectRecord rec;
    rec.version = v;
    rec.stored_type = 81;
    rec.body = [](FieldWriter& m, FieldWriter&) {
      m.bl(3);
      for (int i = 0; i < 3; ++i) m.rc(static_cast<std::uint8_t>(0x40 + i));
    };
    ASSERT_EQ(h.decode(rec), "");
    EXPECT_TRUE(h.chunk.not_yet_built.empty());
    if (v >= DxfVersion::AC1015) {
      ASSERT_NE(h.only<objects::ClassObject>(), nullptr);
      EXPECT_TRUE(h.chunk.failures.empty());
      continue;
    }
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, "VBA_PROJECT");
    ASSERT_NE(o->raw_record, nullptr);
    EXPECT_FALSE(o->raw_record->data.empty());
    EXPECT_EQ(o->owner, 0x1Cu);
    ASSERT_EQ(h.chunk.failures.size(), 1u);
    EXPECT_EQ(h.chunk.failures[0].handle, rec.handle);
    EXPECT_FALSE(h.chunk.failures[0].skipped);
    EXPECT_EQ(h.chunk.failures[0].message, "VBA_PROJECT at handle 0x200 has no layout in this release; kept raw");
  }
}

// A geodata record whose mesh passes the reader's cap keeps what was read, with a note that names
// the record: the fields after the mesh are not read.
TEST(ObjectClassRoute, GeodataCutAtItsCapIsNamed) {
  ObjectHarness h;
  ObjectRecord rec;
  rec.stored_type = 500;  // a GEODATA class, which the catalogue gives the own code
  rec.body = [](FieldWriter& m, FieldWriter& t) {
    m.bl(2);
    m.bs(1);
    m.bd3({1, 2, 3});
    m.bd3({4, 5, 6});
    m.bd(2.0);
    m.bl(3);
    m.bd(4.0);
    m.bl(5);
    m.bd3({0, 0, 1});
    m.rd(0.6);
    m.rd(0.8);
    m.bl(2);
    m.bd(1.25);
    m.b(true);
    m.bd(7.0);
    m.bd(8.0);
    for (int i = 0; i < 5; ++i) t.t("");
    m.bl(0);  // no points
    m.bl(static_cast<std::int32_t>(kGeoDataMeshCap) + 1);
    for (std::int64_t i = 0; i < 3 * kGeoDataMeshCap; ++i) m.bl(0);
  };
  rec.handles = [](FieldWriter& hs) { hs.h(0x1F, 5); };
  ASSERT_EQ(h.decode(rec, 131), "");
  const auto* g = h.only<objects::GeoData>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->mesh_faces.size(), static_cast<std::size_t>(kGeoDataMeshCap));
  ASSERT_EQ(h.chunk.failures.size(), 1u);
  EXPECT_FALSE(h.chunk.failures[0].skipped);
  EXPECT_EQ(h.chunk.failures[0].handle, rec.handle);
  EXPECT_EQ(h.chunk.failures[0].message,
            "GEODATA at handle 0x200 lists more than 50000 mesh points or faces: the mesh is cut there and the fields "
            "after it are not read");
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

// The own object codes are what the catalogue gives class numbers of known names. A record that
// stores one is not read by that kind's reader: it takes the class-name route like any code
// without an arm, and is kept raw under its number, as is a stored code no arm takes.
TEST(ObjectClassRoute, StoredOwnCodesAreKeptRawUnderTheirNumber) {
  for (const std::uint16_t code : std::initializer_list<std::uint16_t>{105, 120, 131, 133, 138, 141, 142, 107, 200}) {
    SCOPED_TRACE(code);
    ObjectHarness h;
    ObjectRecord rec;
    rec.stored_type = code;
    // A dictionary with a default would read a count of 3 and three entries from here.
    rec.body = [](FieldWriter& m, FieldWriter&) { m.bl(3); };
    ASSERT_EQ(h.decode(rec), "");
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, "DWG_OBJ_" + std::to_string(code));
    ASSERT_NE(o->raw_record, nullptr);
    EXPECT_FALSE(o->raw_record->data.empty());
  }
}

// A context-data record links itself to the annotation scale it names: a known kind as read, an
// unknown ...OBJECTCONTEXTDATA class (kept raw) by its first handle; a zero scale links nothing.
TEST(ObjectClassRoute, ContextDataLinksToItsScale) {
  struct Case {
    const char* dxf_name;
    Handle scale;
    bool raw;
  };
  for (const Case& c : {Case{"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", 0xB7, false},
                        Case{"acdb_annotscaleobjectcontextdata_class", 0xB8, false},
                        Case{"ACDB_VENDOROBJECTCONTEXTDATA_CLASS", 0xB9, true},
                        Case{"ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", 0, false},
                        Case{"ACDB_VENDOROBJECTCONTEXTDATA_CLASS", 0, true}}) {
    SCOPED_TRACE(::testing::Message() << c.dxf_name << " " << c.scale);
    ObjectHarness h;
    h.add_class(503, c.dxf_name, "AcDbSomeContextData");
    ObjectRecord rec;
    rec.stored_type = 503;
    rec.body = [](FieldWriter& m, FieldWriter&) {
      m.bs(3);
      m.b(true);
    };
    rec.handles = [&c](FieldWriter& w) { w.h(c.scale, 5); };
    ASSERT_EQ(h.decode(rec), "");
    ASSERT_EQ(h.chunk.objects.size(), 1u);
    const auto& box = h.chunk.objects.begin()->second;
    EXPECT_EQ(box.as<objects::StoredRecordObject>() != nullptr, c.raw);
    if (!c.raw) {
      const auto* o = box.as<objects::ObjectContextData>();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->scale_handle, c.scale);
    }
    const auto it = h.chunk.context_data_links.find(rec.handle);
    if (c.scale == 0) {
      EXPECT_EQ(it, h.chunk.context_data_links.end());
    } else {
      ASSERT_NE(it, h.chunk.context_data_links.end());
      EXPECT_EQ(it->second, c.scale);
    }
  }
}

// A caller that keeps no record bytes (the converter) gets the objects kept as their record
// without a copy of it: their proxy body or payload, which the writer carries, is the same.
TEST(ObjectClassRoute, RecordCopyOnlyWhenRecordsAreKept) {
  struct Case {
    const char* name;
    std::uint16_t stored_type;
    DxfVersion version;
  };
  for (const Case& c : {Case{"unknown class", 501, DxfVersion::AC1032}, Case{"raw class", 502, DxfVersion::AC1032},
                        Case{"no layout", 81, DxfVersion::AC1014}}) {
    SCOPED_TRACE(c.name);
    std::optional<objects::ObjectBox> kept[2];
    for (const bool keep : {true, false}) {
      ObjectHarness h;
      h.keep_records = keep;
      h.add_class(501, "VENDORTHING", "VendorDbThing");
      h.add_class(502, "NpoCollection", "AcDbNpoCollection");
      ObjectRecord rec;
      rec.version = c.version;
      rec.stored_type = c.stored_type;
      rec.body = [](FieldWriter& m, FieldWriter&) {
        m.bl(42);
        m.rc(0xA5);
      };
      rec.handles = [](FieldWriter& hs) { hs.h(0x333, 5); };
      ASSERT_EQ(h.decode(rec), "");
      ASSERT_EQ(h.chunk.objects.size(), 1u);
      kept[keep ? 0 : 1] = h.chunk.objects.begin()->second;
    }
    const auto record_of = [](const objects::ObjectBox& box) {
      if (const auto* o = box.as<objects::StoredRecordObject>()) return o->raw_record;
      if (const auto* o = box.as<objects::RegisteredClassObject>()) return o->raw_record;
      ADD_FAILURE() << "neither a stored nor a registered-class object";
      return std::shared_ptr<const entities::RawRecord>();
    };
    ASSERT_NE(record_of(*kept[0]), nullptr);
    EXPECT_FALSE(record_of(*kept[0])->data.empty());
    EXPECT_EQ(record_of(*kept[1]), nullptr);
    if (const auto* with = kept[0]->as<objects::StoredRecordObject>()) {
      const auto* without = kept[1]->as<objects::StoredRecordObject>();
      ASSERT_NE(without, nullptr);
      EXPECT_EQ(with->dxf_name, without->dxf_name);
      EXPECT_EQ(with->proxy, without->proxy);
    } else {
      const auto* a = kept[0]->as<objects::RegisteredClassObject>();
      const auto* b = kept[1]->as<objects::RegisteredClassObject>();
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->payload, b->payload);
      EXPECT_EQ(a->references, b->references);
    }
  }
}

// The references of a record kept as a proxy stay with it for the whole run: packed beside its
// bits, a few bytes each, not at the room their growth left.
TEST(ObjectClassRoute, KeptRecordHoldsItsReferencesPacked) {
  for (const int n : {1, 3, 5, 9}) {
    SCOPED_TRACE(n);
    ObjectHarness h;
    h.keep_records = false;
    h.add_class(501, "VENDORTHING", "VendorDbThing");
    ObjectRecord rec;
    rec.stored_type = 501;
    rec.body = [](FieldWriter& m, FieldWriter&) { m.bl(42); };
    rec.handles = [n](FieldWriter& hs) {
      for (int i = 0; i < n; ++i) hs.h(static_cast<Handle>(0x300 + i), 5);
    };
    ASSERT_EQ(h.decode(rec), "");
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->proxy.has_value());
    const std::vector<objects::ObjectReference> refs = o->proxy->references().to_vector();
    ASSERT_EQ(refs.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(refs.back().handle, static_cast<Handle>(0x300 + n - 1));
    EXPECT_EQ(refs.back().kind, objects::ReferenceKind::HardPointer);
    // The first names its handle in two bytes after the kind, each later one its step in one.
    EXPECT_EQ(o->proxy->references().bytes().size(), 3u + 2u * static_cast<std::size_t>(n - 1));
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

// A record of the raw-class names, a data object, a DGN line-style record or context data whose
// bits do not read is kept raw, not lost, and a note names it; the record's own streams stay clean.
TEST(ObjectClassRoute, BodiesThatDoNotReadAreKeptRawAndNamed) {
  struct Case {
    const char* dxf_name;
    std::function<void(FieldWriter&, FieldWriter&)> body;
    std::function<void(FieldWriter&)> handles;
    const char* code;
    const char* message_start;
  };
  const std::vector<Case> cases = {
      {"NPOCOLLECTION", [](FieldWriter& m, FieldWriter&) { m.rc(0xA5); },
       [](FieldWriter& hs) {
         hs.h(0x333, 5);
         hs.rc(0x58);  // a reference of eight bytes, of which one is there
         hs.rc(0x01);
       },
       "raw-class-object-kept-raw", "Object NPOCOLLECTION at handle 0x200 kept raw: "},
      {"INDEX", [](FieldWriter&, FieldWriter&) {}, nullptr, "data-object-kept-raw",
       "Data object INDEX at handle 0x200 kept raw: "},
      {"LSDEFINITION", [](FieldWriter&, FieldWriter&) {}, nullptr, "dgn-linestyle-kept-raw",
       "Line-style record LSDEFINITION at handle 0x200 kept raw: "},
      // The head of the context data reads; the text's own values are missing.
      {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS",
       [](FieldWriter& m, FieldWriter&) {
         m.bs(3);
         m.b(true);
       },
       [](FieldWriter& hs) { hs.h(0xB7, 5); }, "context-data-kept-raw",
       "Context data ACDB_MTEXTOBJECTCONTEXTDATA_CLASS at handle 0x200 kept raw: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dxf_name);
    ObjectHarness h;
    h.add_class(500, c.dxf_name, "AcDbSomething");
    ObjectRecord rec;
    rec.body = c.body;
    if (c.handles) rec.handles = c.handles;
    EXPECT_EQ(h.decode(rec), "") << "the record's own streams stay clean";
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr) << "the record is kept";
    EXPECT_EQ(o->dxf_name, c.dxf_name);
    EXPECT_EQ(o->owner, 0x1Cu);
    ASSERT_EQ(h.chunk.failures.size(), 1u);
    EXPECT_STREQ(h.chunk.failures[0].code, c.code);
    EXPECT_FALSE(h.chunk.failures[0].skipped);
    EXPECT_EQ(h.chunk.failures[0].handle, rec.handle);
    EXPECT_EQ(h.chunk.failures[0].message.rfind(c.message_start, 0), 0u) << h.chunk.failures[0].message;
  }
}

// A body that does not decode is kept raw, and a note names the record and the reason.
TEST(ObjectClassRoute, AnAssociativeBodyThatDoesNotDecodeIsKeptRaw) {
  struct Case {
    const char* dxf_name;
    const char* defining_name;
    std::function<void(FieldWriter&, FieldWriter&)> body;
    const char* code;
    const char* message_start;
  };
  const std::vector<Case> cases = {
      {"ACDBASSOCNETWORK", "AcDbAssocNetwork",
       [](FieldWriter& m, FieldWriter&) {
         m.bs(1);
         m.bl(0);
         m.bl(0);
         m.bl(0);
         m.bl(1000000);  // dependencies far beyond the record
       },
       "associative-object-kept-raw", "Associative object ACDBASSOCNETWORK at handle 0x200 kept raw: "},
      {"ACSH_FILLET_CLASS", "AcDbShFillet",
       [](FieldWriter& m, FieldWriter&) {
         m.bl(-1);
         m.bl(0);
         m.bl(0);
         m.bs(objects::kNoEvalValueCode);
         for (int i = 0; i < 3; ++i) m.bl(1);
         for (int k = 0; k < 16; ++k) m.bd(0.0);
         m.cmc_index(3);
         m.bl(1);
         for (int i = 0; i < 3; ++i) m.bl(1);
         m.bl(100000);  // a list of longs far beyond the record
       },
       "dynamic-block-object-kept-raw", "Dynamic-block object ACSH_FILLET_CLASS at handle 0x200 kept raw: Parse error: Invalid DWG "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dxf_name);
    ObjectHarness h;
    h.add_class(500, c.dxf_name, c.defining_name);
    ObjectRecord rec;
    rec.body = c.body;
    rec.handles = [](FieldWriter& hs) { hs.h(0x4A, 5); };
    EXPECT_EQ(h.decode(rec), "") << "the record's own streams stay clean";
    const auto* o = h.only<objects::StoredRecordObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, c.dxf_name);
    EXPECT_NE(o->raw_record, nullptr);
    ASSERT_EQ(h.chunk.failures.size(), 1u);
    EXPECT_STREQ(h.chunk.failures[0].code, c.code);
    EXPECT_FALSE(h.chunk.failures[0].skipped);
    EXPECT_EQ(h.chunk.failures[0].message.rfind(c.message_start, 0), 0u) << h.chunk.failures[0].message;
  }
}

TEST(ObjectClassRoute, DynamicBlockRecordsByNameAndByTheirOwnCodes) {
  for (const DxfVersion v : {DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(static_cast<int>(v));
    {
      ObjectHarness h;
      h.add_class(500, "ACAD_EVALUATION_GRAPH", "AcDbEvalGraph");
      ObjectRecord rec;
      rec.version = v;
      rec.body = [](FieldWriter& m, FieldWriter&) {
        m.bl(96);
        m.bl(97);
        m.bl(1);
        m.bl(1), m.bl(2), m.bl(3);
        for (int i = 0; i < 4; ++i) m.bl(i);
        m.bl(0);
      };
      rec.handles = [](FieldWriter& hs) { hs.h(0x210, 4); };
      ASSERT_EQ(h.decode(rec), "");
      const auto* o = h.only<objects::DynamicBlockData>();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->dxf_name, "ACAD_EVALUATION_GRAPH");
      EXPECT_EQ(o->class_name, "AcDbEvalGraph");
      EXPECT_EQ(o->owner, 0x1Cu);
      const auto* g = o->data.as<objects::BlockEvaluationGraph>();
      ASSERT_NE(g, nullptr);
      ASSERT_EQ(g->nodes.size(), 1u);
      EXPECT_EQ(g->nodes[0].expression, 0x210u);
    }
    {
      ObjectHarness h;
      ObjectRecord rec;
      rec.version = v;
      rec.stored_type = 500;
      rec.body = [](FieldWriter& m, FieldWriter&) { m.bs(1); };
      rec.handles = [](FieldWriter& hs) { hs.h(0x1F, 5); };
      ASSERT_EQ(h.decode(rec, 133), "");  // ACDB_BLOCKREPRESENTATION_DATA
      const auto* o = h.only<objects::DynamicBlockData>();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->class_name, "AcDbBlockRepresentationData");
      const auto* b = o->data.as<objects::BlockFlagsAndBlock>();
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->flags, 1);
      EXPECT_EQ(b->block, 0x1Fu);
    }
    {
      ObjectHarness h;
      ObjectRecord rec;
      rec.version = v;
      rec.stored_type = 500;
      rec.body = [](FieldWriter& m, FieldWriter& t) {
        m.bl(0), m.bl(0), m.bl(0);
        m.bs(0);  // no value
        m.bl(0);
        t.t("Visibility1");
        m.bl(0), m.bl(0), m.bl(0);
        m.b(false), m.b(false);
        m.bd3({0, 0, 0});
        m.bl(0), m.bl(0), m.bl(0);
        m.b(true);
        t.t("Visibility");
        t.t("");
        m.b(false);
        m.bl(1);
        m.bl(1);
        t.t("On");
        m.bl(1);
        m.bl(0);
      };
      rec.handles = [](FieldWriter& hs) {
        hs.h(0x300, 4);
        hs.h(0x300, 4);
      };
      ASSERT_EQ(h.decode(rec, 132), "");  // BLOCKVISIBILITYPARAMETER
      const auto* p = h.only<objects::BlockVisibilityParameter>();
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->visibility_name, "Visibility");
      ASSERT_EQ(p->states.size(), 1u);
      EXPECT_EQ(p->states[0].entity_handles(), (std::vector<Handle>{0x300}));
    }
  }
}

TEST(ObjectClassRoute, ADynamicBlockBodyThatDoesNotDecodeIsKeptRaw) {
  ObjectHarness h;
  h.add_class(500, "BLOCKMOVEACTION", "AcDbBlockMoveAction");
  ObjectRecord rec;
  rec.body = [](FieldWriter& m, FieldWriter&) { m.bl(1); };  // the record ends inside the element
  EXPECT_EQ(h.decode(rec), "") << "the record's own streams stay clean";
  const auto* o = h.only<objects::StoredRecordObject>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->dxf_name, "BLOCKMOVEACTION");
}

// The side maps a decoded DGN line-style definition or component enters at commit.
TEST(DgnLineStyleMaps, DefinitionsAndComponentsEnterTheirMapsUnderTheObjectHandle) {
  document::CadDocument doc = document::CadDocument::bare();

  objects::DgnLineStyle definition;
  objects::DgnLsDefinition d;
  d.name = "Dash";
  d.root_component = 0x301;
  definition.data = d;
  record_dgn_line_style(doc, 0x300, definition);

  objects::DgnLineStyle point;
  objects::DgnLsComponent c;
  c.name = "Dots";
  c.real = 2.5;
  c.byte = 7;
  objects::DgnLsPointComponent shape;
  shape.stroke_pattern = 0x303;
  shape.symbols.resize(2);
  shape.symbols[0].symbol = 0x304;
  shape.symbols[1].symbol = 0x305;
  c.data.shape = shape;
  point.data = c;
  record_dgn_line_style(doc, 0x302, point);

  objects::DgnLineStyle kept;
  kept.data = objects::DgnLsStoredRecord{"LSFUTURECOMPONENT", {}, {}};
  record_dgn_line_style(doc, 0x306, kept);

  ASSERT_EQ(doc.dgn_linestyle_definitions.size(), 1u);
  ASSERT_TRUE(doc.dgn_linestyle_definitions.contains(0x300));
  EXPECT_EQ(*doc.dgn_linestyle_definitions.find(0x300), (document::DgnLsDefinition{"Dash", 0x300, 0x301}));
  ASSERT_EQ(doc.dgn_linestyle_components.size(), 1u);
  ASSERT_TRUE(doc.dgn_linestyle_components.contains(0x302));
  // The stroke pattern first, then each symbol, as the component refers to them.
  EXPECT_EQ(*doc.dgn_linestyle_components.find(0x302),
            (document::DgnLsComponent{{0x303, 0x304, 0x305}, "Dots", 0x302, 2.5, 7}));
}

}  // namespace
}  // namespace drevanto::io::dwg
