// Gradient hatches and MTEXT backgrounds of drawings up to release 2000 come back from their
// round-trip extended data and xrecords.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "document/roundtrip_recovery.hpp"
#include "objects/all.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

using xdata::XDataValue;
using Values = std::vector<XDataValue>;

XDataValue str(const char* s) { return XDataValue::string(s); }
XDataValue i16(std::int16_t v) { return XDataValue::int16(v); }
// Takes the value unsigned so that a colour word such as 0xC3000005, above the int32 maximum, can
// be written as plain hex; the cast keeps its 32 bits.
XDataValue i32(std::uint32_t v) { return XDataValue::int32(static_cast<std::int32_t>(v)); }

// Runs the recovery on a document holding one MText and returns that entity. The reference points
// into a static document which the next call replaces, so a caller must finish with one result
// before asking for another.
const entities::MText& mtext_after(const Values& acad, std::uint32_t flags_before = 0, const char* app = "ACAD") {
  static document::CadDocument doc;
  doc = document::CadDocument{};
  entities::MText m;
  m.common.handle = 0x50;
  m.background_fill_flags = flags_before;
  m.common.xdata_mut().add_record({app, acad});
  doc.add_entity_unlinked(std::make_shared<entities::MText>(std::move(m)));
  recover_mtext_bg_roundtrip(doc);
  return static_cast<const entities::MText&>(*doc.get_entity(0x50));
}

TEST(MTextBackgroundRecovery, ValuesBetweenTheMarkers) {
  struct Case {
    const char* what;
    Values values;
    std::uint32_t flags;
    Color color;
    double scale;
    std::uint32_t transparency;
  };
  // Values come in pairs, a 16-bit key and then its value. The low three bytes of 0xC2FF8000 are
  // FF, 80 and 00, hence the colour 255, 128, 0. In the scale case the 7 stands before the start
  // marker, so the flags end as 2. The index 0 case has no end marker and is read to the end of
  // the list. Keys that a case leaves out show as by layer, scale 1.0 and transparency 0.
  const std::vector<Case> cases = {
      {"index colour", {str("ACAD_MTEXT_BBRT"), i16(91), i32(3), i16(64), i32(0xC3000005), str("ACAD_MTEXT_BERT")},
       3, Color::index(5), 1.0, 0},
      {"true colour", {str("ACAD_MTEXT_BBRT"), i16(91), i32(1), i16(64), i32(0xC2FF8000), str("ACAD_MTEXT_BERT")},
       1, Color::true_color(255, 128, 0), 1.0, 0},
      {"index 0 is by block", {str("ACAD_MTEXT_BBRT"), i16(64), i32(0xC3000000), i16(91), i32(1)},
       1, Color::by_block(), 1.0, 0},
      {"scale, transparency, values before the marker",
       {i16(91), i32(7), str("ACAD_MTEXT_BBRT"), i16(46), XDataValue::real(1.25), i16(442), i32(9), i16(91), i32(2),
        str("ACAD_MTEXT_BERT")},
       2, Color::by_layer(), 1.25, 9},
      {"unknown keys and stray values are passed over",
       {str("ACAD_MTEXT_BBRT"), i16(7), i32(1), str("x"), i16(91), i32(4), str("ACAD_MTEXT_BERT")},
       4, Color::by_layer(), 1.0, 0},
      {"a value of the wrong kind keeps the default",
       {str("ACAD_MTEXT_BBRT"), i16(91), i32(1), i16(46), i32(3), str("ACAD_MTEXT_BERT")},
       1, Color::by_layer(), 1.0, 0},
      {"keys after the end marker do not count",
       {str("ACAD_MTEXT_BBRT"), i16(91), i32(1), str("ACAD_MTEXT_BERT"), i16(64), i32(0xC3000005)},
       1, Color::by_layer(), 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& m = mtext_after(c.values);
    EXPECT_EQ(m.background_fill_flags, c.flags);
    EXPECT_EQ(m.background_color, c.color);
    EXPECT_DOUBLE_EQ(m.background_scale, c.scale);
    EXPECT_EQ(m.background_transparency, c.transparency);
  }
}

TEST(MTextBackgroundRecovery, NothingChangesWithoutAUsableRecord) {
  const entities::MText plain;
  struct Case {
    const char* what;
    Values values;
    const char* app;
  };
  // Key 91 decides whether anything is applied: when it is 0 or absent, the colour given under key
  // 64 must be dropped as well. The marker is matched with its case, and ACADX shows that a name
  // merely beginning with ACAD does not count.
  const std::vector<Case> cases = {
      {"fill flags 0", {str("ACAD_MTEXT_BBRT"), i16(91), i32(0), i16(64), i32(0xC3000005)}, "ACAD"},
      {"no 91 key", {str("ACAD_MTEXT_BBRT"), i16(64), i32(0xC3000005), str("ACAD_MTEXT_BERT")}, "ACAD"},
      {"91 followed by a real", {str("ACAD_MTEXT_BBRT"), i16(91), XDataValue::real(3), str("ACAD_MTEXT_BERT")}, "ACAD"},
      {"marker in the wrong case", {str("acad_mtext_bbrt"), i16(91), i32(1), str("ACAD_MTEXT_BERT")}, "ACAD"},
      {"fewer than two values after the marker", {str("ACAD_MTEXT_BBRT"), i16(91)}, "ACAD"},
      {"another application", {str("ACAD_MTEXT_BBRT"), i16(91), i32(1), str("ACAD_MTEXT_BERT")}, "ACADX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& m = mtext_after(c.values, 0, c.app);
    EXPECT_EQ(m.background_fill_flags, 0u);
    EXPECT_EQ(m.background_color, plain.background_color);
    EXPECT_DOUBLE_EQ(m.background_scale, plain.background_scale);
  }
  // The application name is compared without regard to case.
  EXPECT_EQ(mtext_after({str("ACAD_MTEXT_BBRT"), i16(91), i32(1), str("ACAD_MTEXT_BERT")}, 0, "acad")
                .background_fill_flags,
            1u);
  // A background that is already set is left alone.
  EXPECT_EQ(mtext_after({str("ACAD_MTEXT_BBRT"), i16(91), i32(1), str("ACAD_MTEXT_BERT")}, 2).background_fill_flags, 2u);
}

// The defaults describe a hatch that is recovered, so a case names only what it varies. Designated
// initializers must follow the declaration order, so moving a field here can break the cases
// below.
struct GradientSetup {
  std::optional<std::int16_t> first = 5;
  // An empty optional leaves the colour record out altogether, unlike 0, which is stored and reads
  // as by block.
  std::optional<std::int16_t> second = 5;
  bool solid = true;
  bool gradient = false;
  const char* entry = "ACAD_XREC_ROUNDTRIP";
  std::vector<std::uint8_t> data;
  bool entry_is_xrecord = true;
};

// Returns a reference into a static document, valid until the next call. The hatch 0x60 has the
// extension dictionary 0x61, whose second entry leads to the xrecord 0x62.
const entities::Hatch& hatch_after(const GradientSetup& g) {
  static document::CadDocument doc;
  doc = document::CadDocument{};
  entities::Hatch h;
  h.common.handle = 0x60;
  h.solid_fill = g.solid;
  h.gradient_enabled = g.gradient;
  if (g.first) h.common.xdata_mut().add_record({"GradientColor1ACI", {i16(*g.first)}});
  // The lower-case name and the string ahead of the number require the recovery to ignore case and
  // to look past values of another type.
  if (g.second) h.common.xdata_mut().add_record({"gradientcolor2aci", {str("x"), i16(*g.second)}});
  h.common.set_xdictionary_handle(0x61);
  auto dict = objects::Dictionary::make(0x61, 0x60);
  // Placed first so that taking the first entry instead of searching by name would not find the
  // xrecord.
  dict.entries.push_back({"OTHER", 0x63});
  dict.entries.push_back({g.entry, 0x62});
  doc.insert_object(std::move(dict));
  if (g.entry_is_xrecord) {
    objects::XRecord x;
    x.handle = 0x62;
    x.owner = 0x61;
    // The bytes are supplied as raw record data with no decoded entries, so the gradient name has
    // to be searched for in them.
    auto raw = std::make_shared<entities::RawRecord>();
    raw->data = g.data;
    x.raw_record = std::move(raw);
    x.data_size = static_cast<std::uint32_t>(g.data.size());
    doc.insert_object(std::move(x));
  }
  doc.add_entity_unlinked(std::make_shared<entities::Hatch>(std::move(h)));
  recover_roundtrip_gradients(doc);
  return static_cast<const entities::Hatch&>(*doc.get_entity(0x60));
}

// A literal passed here ends at its first zero byte, which is why data with zeros is written as a
// byte list in the cases.
std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(GradientRecovery, ColoursAndNames) {
  struct Case {
    const char* what;
    GradientSetup setup;
    bool single;
    Color second;
    const char* name;
  };
  // Two equal colours make a single-colour gradient; a second colour of 0 differs from 5 and gives
  // two. InvSpherical also contains spherical, so the longer match has to win. Without a name, a
  // first byte of 127 gives HEMISPHERICAL, while 200 falls back to LINEAR. A hex escape swallows
  // the hex digits after it, so \x01 may stand before an s but not before a c.
  const std::vector<Case> cases = {
      {"one colour twice", {.data = bytes_of("..linear..")}, true, Color::index(5), "LINEAR"},
      {"second colour 0 is by block", {.second = 0, .data = bytes_of("x\x01spherical")}, false, Color::by_block(),
       "SPHERICAL"},
      {"the longest name found wins", {.data = bytes_of("\x02InvSpherical")}, true, Color::index(5), "INVSPHERICAL"},
      {"name from the leading number", {.data = {127, 0, 0, 0, 'x'}}, true, Color::index(5), "HEMISPHERICAL"},
      {"neither name nor number", {.data = {200, 0, 0, 0}}, true, Color::index(5), "LINEAR"},
      {"entry of another kind", {.entry_is_xrecord = false}, true, Color::index(5), "LINEAR"},
      {"entry name with a suffix, other case", {.entry = "acad_xrec_roundtrip_2", .data = bytes_of("CURVED")}, true,
       Color::index(5), "CURVED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& h = hatch_after(c.setup);
    EXPECT_TRUE(h.gradient_enabled);
    EXPECT_EQ(h.gradient_single_color, c.single);
    ASSERT_EQ(h.gradient_colors.size(), 2u);
    EXPECT_EQ(h.gradient_colors[0].value, 0.0);
    EXPECT_EQ(h.gradient_colors[0].color, Color::index(5));
    EXPECT_EQ(h.gradient_colors[1].value, 1.0);
    EXPECT_EQ(h.gradient_colors[1].color, c.second);
    EXPECT_EQ(h.gradient_name, c.name);
  }
}

TEST(GradientRecovery, HatchesThatAreNoRoundTripGradientStayAsTheyAre) {
  struct Case {
    const char* what;
    GradientSetup setup;
  };
  // Each case breaks one condition of the default setup. ACAD_XREC is only the beginning of the
  // entry name and must not match, whereas the name with a suffix did above.
  const std::vector<Case> cases = {
      {"already a gradient", {.gradient = true}},
      {"pattern hatch", {.solid = false}},
      {"no first colour", {.first = std::nullopt}},
      {"no second colour", {.second = std::nullopt}},
      {"no round-trip entry", {.entry = "ACAD_XREC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& h = hatch_after(c.setup);
    EXPECT_EQ(h.gradient_enabled, c.setup.gradient);
    EXPECT_TRUE(h.gradient_colors.empty());
    EXPECT_TRUE(h.gradient_name.empty());
  }
}

}  // namespace
}  // namespace drevanto::document::DREVANTO_TEST_FILE_ID
