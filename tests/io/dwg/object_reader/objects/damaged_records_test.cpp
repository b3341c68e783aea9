// Damaged bodies: every arm, cut short or filled with random bits, must end in a reader error
// (or a clean read) without touching memory outside the record.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/dwg/dwg_document_builder/standard_objects.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/xrecord.hpp"
#include "objects/all.hpp"
#include "record_builder.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

using testing::BodyBuilder;
namespace codes = standard_object_codes;

// A sample record: write appends its fields to a builder, code selects the decoder arm, and name
// labels failures.
struct Body {
  const char* name;
  std::int16_t code;
  std::function<void(BodyBuilder&)> write;
};

// Each body must decode without error when whole, and must need its main data to the last byte,
// since the truncation test expects every shorter prefix to fail. A bit short of 300 helps here:
// it takes 2 prefix bits and 16 value bits, so a cut inside it is always noticed.
std::vector<Body> bodies() {
  return {
      {"group", codes::kGroup, [](BodyBuilder& b) { b.text("g").bs(0).bs(1).bl(2).h(1).h(2); }},
      {"scale", codes::kScale, [](BodyBuilder& b) { b.bs(0).text("1:1").bd(2).bd(3).bit(true); }},
      {"sortents", codes::kSortEntitiesTable,
       [](BodyBuilder& b) {
         // One entry, with one handle written inside the main data and the others through h().
         b.bl(1);
         b.main().write_handle(0, 0x81);
         b.h(0x1F).h(0x70);
       }},
      {"dbcolor", codes::kBookColor,
       [](BodyBuilder& b) { b.bs(1).bl(static_cast<std::int32_t>(0xC2010203u)).rc(1).text("name"); }},
      {"imagedef", codes::kImageDefinition,
       [](BodyBuilder& b) { b.bl(0).rd(5).rd(6).text("p").bit(true).rc(2).rd(1).rd(2); }},
      {"rastervariables", codes::kRasterVariables, [](BodyBuilder& b) { b.bl(0).bs(300).bs(300).bs(300); }},
      {"wipeoutvariables", codes::kWipeoutVariables, [](BodyBuilder& b) { b.bs(300); }},
      {"underlay", codes::kPdfDefinition, [](BodyBuilder& b) { b.text("file").text("item"); }},
      {"mlinestyle", codes::kMLineStyle,
       [](BodyBuilder& b) {
         b.text("S").text("").bs(1).cmc_raw(0xC0000000u).bd(2).bd(3).rc(1).bd(4).cmc_raw(0xC0000000u).bs(300);
       }},
      {"xrecord", codes::kXRecord,
       [](BodyBuilder& b) {
         // The size 4 must match the four raw bytes after it.
         b.bl(4).rc(70).rc(0).rc(1).rc(0).bs(300);
         b.h(0x33, 4);
       }},
      {"plotsettings", codes::kPlotSettings,
       [](BodyBuilder& b) {
         b.text("a").text("b").bs(300).bd(2).bd(2).bd(2).bd(2).bd(2).bd(2).text("c").bd2(2, 2).bs(300).bs(300);
         b.bs(300).bd2(2, 2).bd2(2, 2).bd(2).bd(2).text("d").bs(300).bd(2).bd2(2, 2).bs(300).bs(300).bs(300);
         b.h(1).h(2);
       }},
      {"imagedef_reactor", codes::kImageDefinitionReactor, [](BodyBuilder& b) { b.bl(300); }},
  };
}

// At this release strings lie inline in the main data, so cutting that data cuts text fields as
// well.
TEST(DamagedStandardObjects, TruncatedMainDataFails) {
  for (const auto& body : bodies()) {
    SCOPED_TRACE(body.name);
    BodyBuilder b(DxfVersion::AC1018);
    body.write(b);
    const auto full = b.main_bytes();
    StandardObjectContext ctx;
    ctx.family = DwgVersion::AC18;
    ctx.release = DxfVersion::AC1018;
    {
      // The whole body has to read cleanly first; otherwise the failures expected below would
      // prove nothing about the cut.
      auto reader = b.reader();
      ASSERT_TRUE(decode_standard_object(body.code, reader, ctx).has_value());
      ASSERT_TRUE(reader.check_error().has_value()) << reader.check_error().error().message();
    }
    // Runs from an empty main stream up to one byte short of the full body.
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE(n);
      auto reader = b.reader_over({full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)});
      (void)decode_standard_object(body.code, reader, ctx);
      // A short read is reported through the reader's error state, so the decode result itself is
      // ignored above.
      EXPECT_FALSE(reader.check_error().has_value());
    }
  }
}

TEST(DamagedStandardObjects, RandomBitsNeverReachPastTheRecord) {
  // A fixed seed gives the same bytes on every run. All draws share this generator, so adding a
  // code or changing a size limit changes all the data that follows.
  std::mt19937 rng(20261215);
  std::vector<std::int16_t> all_codes;
  for (const auto& body : bodies()) all_codes.push_back(body.code);
  // Codes with no sample body above; random data needs none.
  for (const std::int16_t c : {codes::kLayout, codes::kProxyObject, codes::kDummy, codes::kPlaceholder,
                               codes::kDwfDefinition})
    all_codes.push_back(c);
  // Returns 0 to max bytes, so empty streams occur too.
  auto random_bytes = [&](std::size_t max) {
    std::vector<std::uint8_t> v(rng() % (max + 1));
    for (auto& x : v) x = static_cast<std::uint8_t>(rng());
    return v;
  };
  for (const DxfVersion release : {DxfVersion::AC1014, DxfVersion::AC1018, DxfVersion::AC1021, DxfVersion::AC1032}) {
    BodyBuilder b(release);
    StandardObjectContext ctx;
    ctx.release = release;
    ctx.family = b.family();
    // With 17 codes, 150 rounds and four releases this makes 10200 decodes.
    for (int round = 0; round < 150; ++round) {
      for (const std::int16_t code : all_codes) {
        SCOPED_TRACE(code);
        auto main = random_bytes(96);
        // Sizes are taken before the buffers are moved into the reader.
        const std::size_t main_bits = main.size() * 8;
        auto text = random_bytes(64);
        const std::size_t text_bits = text.size() * 8;
        auto handles = random_bytes(48);
        const std::size_t handle_bits = handles.size() * 8;
        auto reader = b.reader_over_all(std::move(main), std::move(text), std::move(handles));
        auto r = decode_standard_object(code, reader, ctx);
        // A known code yields an object even from random data; whether the read failed is left to
        // the reader's state.
        ASSERT_TRUE(r.has_value());
        // Nothing may hold more items than the record has bits for.
        const std::size_t bits = main_bits + text_bits + handle_bits;
        // as() gives null for other kinds, so each bound applies only to its own type.
        if (const auto* g = r->object.as<objects::Group>()) {
          EXPECT_LE(g->entity_handles.size(), bits);
        }
        if (const auto* t = r->object.as<objects::SortEntitiesTable>()) {
          EXPECT_LE(t->entries().size(), bits);
        }
        if (const auto* l = r->object.as<objects::Layout>()) {
          EXPECT_LE(l->viewport_handles.size(), bits);
        }
        if (const auto* x = r->object.as<objects::XRecord>()) {
          // data_size counts bytes, hence the factor 8: a main stream of 96 bytes, 768 bits,
          // allows at most 96. The multiplication is done in size_t so a huge size cannot wrap in
          // a narrower type.
          EXPECT_LE(x->data_size * std::size_t{8}, main_bits);
          EXPECT_EQ(xrecord_data_block(*x).size(), x->data_size);
        }
        if (const auto* p = r->object.as<objects::ProxyObject>()) {
          // This size is already in bits, so it is compared without a factor.
          EXPECT_LE(p->data.bit_count, main_bits);
        }
      }
    }
  }
}

}  // namespace
}  // namespace drevanto::io::dwg
