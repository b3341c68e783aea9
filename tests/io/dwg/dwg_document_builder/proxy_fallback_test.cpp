// Records no reader builds keep the undecoded rest of their bits as a proxy body, and are written
// as the proxies the CAD program itself makes of them: nothing the file holds is lost.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "error/error.hpp"
#include "entities/unknown_entity.hpp"
#include "io/dwg/dwg_document_builder/entity_arm_harness.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"
#include "objects/all.hpp"
#include "objects/registered_class_envelope.hpp"
#include "support/fixtures.hpp"
#include "support/scratch.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using test::FieldWriter;
using test::ObjectRecord;
using test::object_record_bytes;
using Bytes = std::vector<std::uint8_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr std::int16_t kVendorClass = 600;

// Proxy graphics of one polyline from (0, 0, 0) to (10, 5, 0): the total size and the entry
// count, then the entry (its size, type 6 and two vertices).
Bytes polyline_graphics() {
  Bytes g;
  auto u32 = [&g](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) g.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto f64 = [&g](double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) g.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  };
  u32(8 + 60);
  u32(1);
  u32(60);
  u32(6);
  u32(2);
  for (const double v : {0.0, 0.0, 0.0, 10.0, 5.0, 0.0}) f64(v);
  return g;
}

// The pairs of DXF text, codes and values trimmed.
Pairs pairs_of(const std::string& text) {
  Pairs out;
  std::size_t at = 0;
  auto line = [&](std::string& s) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    s = text.substr(at, end - at);
    at = end + 1;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    s.erase(0, s.find_first_not_of(' '));
    return true;
  };
  std::string code, value;
  while (line(code) && line(value)) out.emplace_back(code, value);
  return out;
}

// The groups of the first record named `name`, its 0 group first.
Pairs record_named(const Pairs& all, std::string_view name) {
  Pairs out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].first != "0" || all[i].second != name) continue;
    out.push_back(all[i]);
    for (std::size_t k = i + 1; k < all.size() && all[k].first != "0"; ++k) out.push_back(all[k]);
    break;
  }
  return out;
}

Bytes hex_bytes(std::string_view text) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return out;
}

// The graphics bytes of a proxy entity: the 310 groups after its 92 (or 160) count.
Bytes proxy_graphics_of(const Pairs& record, std::size_t& declared) {
  Bytes out;
  bool in_graphics = false;
  for (const auto& [code, value] : record) {
    if (code == "92" || code == "160") {
      declared = std::stoul(value);
      in_graphics = true;
    } else if (in_graphics && code == "310") {
      const Bytes b = hex_bytes(value);
      out.insert(out.end(), b.begin(), b.end());
    } else if (in_graphics) {
      break;
    }
  }
  return out;
}

std::string value_of(const Pairs& record, std::string_view code) {
  for (const auto& [c, v] : record)
    if (c == code) return v;
  return {};
}

test::EntityRecord vendor_entity(DxfVersion v, const Bytes& graphics) {
  test::EntityRecord rec;
  rec.version = v;
  rec.stored_type = static_cast<std::uint16_t>(kVendorClass);
  rec.common.graphics = graphics;
  rec.body = [](FieldWriter& m, FieldWriter& t) {
    m.bl(7);
    m.b(true);
    t.t("wall");
  };
  rec.handles = [](FieldWriter& h) {
    h.h(0x55, 5);
    h.h(0, 4);
  };
  return rec;
}

struct ReleaseCase {
  DxfVersion version;
  std::int32_t drawing_format;
};
constexpr ReleaseCase kReleases[] = {
    {DxfVersion::AC1015, 23}, {DxfVersion::AC1018, 25}, {DxfVersion::AC1021, 27},
    {DxfVersion::AC1024, 29}, {DxfVersion::AC1032, 33},
};

// An entity of a class no reader knows keeps what its common data did not read: the data bits,
// the string-stream bits where the release has them, and every handle reference left, null ones
// too, with its class number and the drawing's format.
TEST(DwgProxyFallback, UnknownEntityClassKeepsItsRestAsAProxyBody) {
  for (const ReleaseCase& c : kReleases) {
    SCOPED_TRACE(as_str(c.version));
    test::ArmHarness h;
    h.maintenance_version = 7;
    h.classes.entity_class_numbers.insert(kVendorClass);
    h.classes.class_dxf_names[kVendorClass] = "VENDORWALL";
    h.classes.class_defining_names[kVendorClass] = "VendorDbWall";
    ASSERT_EQ(h.decode(vendor_entity(c.version, polyline_graphics())), "");
    const auto& u = h.only_entity<entities::UnknownEntity>();
    EXPECT_EQ(u.dxf_name, "VENDORWALL");
    ASSERT_TRUE(u.proxy.has_value());
    const objects::ProxyBody& p = *u.proxy;
    EXPECT_EQ(p.class_number, kVendorClass);
    EXPECT_EQ(p.drawing_format, c.drawing_format);
    EXPECT_EQ(p.maintenance_version, 7);
    const bool strings_apart = c.version >= DxfVersion::AC1021;
    // BL 7 (10 bits) and B (1 bit), and before R2007 the text "wall" too.
    if (strings_apart) {
      EXPECT_EQ(p.data().bit_count, 11u);
      EXPECT_EQ(p.data().data(), (Bytes{0x41, 0xE0}));
      EXPECT_GT(p.string_data().bit_count, 0u);
    } else {
      EXPECT_GT(p.data().bit_count, 11u);
      EXPECT_EQ(p.string_data().bit_count, 0u);
    }
    const std::vector<objects::ObjectReference> refs = {{0x55, objects::ReferenceKind::HardPointer},
                                                        {0, objects::ReferenceKind::SoftPointer}};
    EXPECT_EQ(p.references().to_vector(), refs);
    ASSERT_TRUE(u.common.proxy_graphics());
    EXPECT_EQ(*u.common.proxy_graphics(), polyline_graphics());
  }
}

// The record above, in a drawing: written as an ACAD_PROXY_ENTITY whose graphics are the
// record's own bytes, in every output release, in a file the checker draws.
TEST(DwgProxyFallback, UnknownEntityIsWrittenAsAProxyEntityDrawnByItsGraphics) {
  test::ArmHarness h;
  h.maintenance_version = 7;
  h.classes.entity_class_numbers.insert(kVendorClass);
  h.classes.class_dxf_names[kVendorClass] = "VENDORWALL";
  const Bytes graphics = polyline_graphics();
  ASSERT_EQ(h.decode(vendor_entity(DxfVersion::AC1018, graphics)), "");
  const auto& decoded = h.only_entity<entities::UnknownEntity>();

  for (const DxfVersion target : {DxfVersion::AC1012, DxfVersion::AC1015, DxfVersion::AC1021, DxfVersion::AC1024,
                                  DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(target));
    document::CadDocument doc;
    entities::UnknownEntity e = decoded;
    e.common.handle = 0;
    e.common.owner = doc.block_records.get("*Model_Space")->handle;
    e.common.layer = entities::layer_zero();
    e.common.set_layer_handle(std::nullopt);
    // The record's first reference names a record this drawing holds, so the file checks clean.
    std::vector<objects::ObjectReference> refs = e.proxy->references().to_vector();
    refs[0].handle = e.common.owner;
    e.proxy->set_references(refs);
    const Handle handle = doc.add_entity(e);
    std::string out;
    io::dxf::writer::DxfTextWriter w(out);
    io::dxf::writer::DocumentWriteReport report;
    ASSERT_TRUE(io::dxf::writer::write_dxf_document(w, doc, target, &report));
    EXPECT_TRUE(report.unwritten_entities.empty());
    const Pairs proxy = record_named(pairs_of(out), "ACAD_PROXY_ENTITY");
    ASSERT_FALSE(proxy.empty());
    EXPECT_EQ(value_of(proxy, "5"), hex_upper(handle).substr(2));
    EXPECT_EQ(value_of(proxy, "90"), "498");
    EXPECT_EQ(value_of(proxy, "91"), "600");
    std::size_t declared = 0;
    EXPECT_EQ(proxy_graphics_of(proxy, declared), graphics);
    EXPECT_EQ(declared, graphics.size());
    EXPECT_EQ(value_of(proxy, target >= DxfVersion::AC1024 ? "161" : "93"), std::to_string(decoded.proxy->data().bit_count));
    if (target < DxfVersion::AC1015) {
      // Releases 13 and 14 know neither the format word nor the data-format flag.
      EXPECT_EQ(value_of(proxy, "95"), "");
      EXPECT_EQ(value_of(proxy, "70"), "");
    } else if (target < DxfVersion::AC1032) {
      EXPECT_EQ(value_of(proxy, "95"), std::to_string(7 * 65536 + 25));
    }
    EXPECT_EQ(value_of(proxy, "340"), hex_upper(doc.block_records.get("*Model_Space")->handle).substr(2));
    EXPECT_EQ(proxy.back(), (std::pair<std::string, std::string>{"94", "0"}));
    if (drevanto::testing::dxf_checker_available()) {
      const drevanto::testing::ScratchDir scratch("proxy-entity");
      const auto run = drevanto::testing::check_dxf_text(out, scratch.path(), "proxy", true);
      EXPECT_EQ(run.status, 0) << run.report;
    }
  }
}

struct ObjectHarness {
  ClassMaps classes;
  DecodedChunk chunk;

  std::string decode(const ObjectRecord& rec, std::uint8_t maintenance = 0) {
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
    ctx.maintenance_version = maintenance;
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

// An object of another application's class, and every fixed code without an arm, is kept raw
// under its class name with the rest of its bits as a proxy body; none is dropped unbuilt.
TEST(DwgProxyFallback, ObjectsNoReaderBuildsKeepTheirRestAsAProxyBody) {
  struct Case {
    std::uint16_t code;
    std::string name;
  };
  for (const ReleaseCase& r : kReleases) {
    for (const Case& c : {Case{501, "AECC_SETTINGS_NODE"}, Case{0, "DWG_OBJ_0"}, Case{83, "DWG_OBJ_83"},
                          Case{104, "DWG_OBJ_104"}, Case{107, "DWG_OBJ_107"}, Case{119, "DWG_OBJ_119"}}) {
      SCOPED_TRACE(std::string(as_str(r.version)) + " " + c.name);
      ObjectHarness h;
      h.classes.class_dxf_names[501] = "AECC_SETTINGS_NODE";
      ObjectRecord rec;
      rec.reactors = {0x1C};
      rec.version = r.version;
      rec.stored_type = c.code;
      rec.body = [](FieldWriter& m, FieldWriter& t) {
        m.bl(42);
        t.t("node");
      };
      rec.handles = [](FieldWriter& hs) {
        hs.h(0x77, 3);
        hs.h(0x78, 2);
      };
      ASSERT_EQ(h.decode(rec, 50), "");
      EXPECT_TRUE(h.chunk.not_yet_built.empty());
      const auto* o = h.only<objects::StoredRecordObject>();
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->dxf_name, c.name);
      // A class's records share its name's text with the class list: thousands of them a drawing.
      if (c.code == 501) {
        EXPECT_EQ(o->dxf_name.data(), h.classes.class_dxf_names.at(501).data());
      }
      EXPECT_EQ(o->owner, 0x1Cu);
      EXPECT_EQ(o->reactors, std::vector<Handle>{0x1C});
      ASSERT_TRUE(o->proxy.has_value());
      EXPECT_EQ(o->proxy->class_number, c.code);
      EXPECT_EQ(o->proxy->drawing_format, r.drawing_format);
      EXPECT_EQ(o->proxy->maintenance_version, 50);
      EXPECT_EQ(o->proxy->string_data().bit_count > 0, r.version >= DxfVersion::AC1021);
      const std::vector<objects::ObjectReference> refs = {{0x77, objects::ReferenceKind::HardOwner},
                                                          {0x78, objects::ReferenceKind::SoftOwner}};
      EXPECT_EQ(o->proxy->references().to_vector(), refs);
    }
  }
}

// A proxy object whose data is this library's envelope comes back as the class it carries.
TEST(DwgProxyFallback, ProxyObjectCarryingTheEnvelopeIsItsClassAgain) {
  objects::SemanticProperty kept{"VendorDbThing", 90, std::int32_t{12}};
  const Bytes payload_bytes = {0xAB, 0xC0};
  const objects::ProxyPayload envelope = objects::encode_registered_class_envelope(
      "VENDORTHING", "VendorDbThing", std::span(&kept, 1), objects::ProxyPayload::from_bytes(payload_bytes, 10, true));
  for (const DxfVersion v : {DxfVersion::AC1015, DxfVersion::AC1018, DxfVersion::AC1032}) {
    SCOPED_TRACE(as_str(v));
    ObjectHarness h;
    ObjectRecord rec;
    rec.reactors = {0x1C};
    rec.version = v;
    rec.stored_type = 499;
    const Bytes bytes = envelope.data();
    rec.body = [&](FieldWriter& m, FieldWriter& t) {
      m.bl(499);
      if (v >= DxfVersion::AC1018) t.t("");
      m.bl(0);
      if (v >= DxfVersion::AC1032) m.bl(0);
      m.b(false);
      for (const std::uint8_t b : bytes) m.rc(b);
    };
    rec.handles = [](FieldWriter& hs) { hs.h(0x90, 5); };
    ASSERT_EQ(h.decode(rec), "");
    const auto* o = h.only<objects::RegisteredClassObject>();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dxf_name, "VENDORTHING");
    EXPECT_EQ(o->class_name, "VendorDbThing");
    EXPECT_EQ(o->properties, std::vector<objects::SemanticProperty>{kept});
    EXPECT_EQ(o->payload.data(), payload_bytes);
    EXPECT_EQ(o->references, (std::vector<objects::ObjectReference>{{0x90, objects::ReferenceKind::HardPointer}}));
    EXPECT_EQ(o->owner, 0x1Cu);
    EXPECT_NE(o->write_as_proxy, 0u);
  }
}

}  // namespace
}  // namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID
