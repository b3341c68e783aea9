// Lofted surfaces that refer to their curves by handle: the document writer embeds the curves the
// drawing holds and reserves a handle for the APPID record the references are filed under.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/cad_document.hpp"
#include "entities/all_entities.hpp"
#include "io/dwg/embedded_entity/embedded_entity.hpp"
#include "io/dxf/writer/section_writer/document_writer.hpp"

namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID {
namespace {

using LoftPairs = std::vector<std::pair<std::string, std::string>>;

LoftPairs loft_pairs_of(const std::string& text) {
  LoftPairs out;
  std::size_t at = 0;
  auto line = [&] {
    const std::size_t end = text.find("\r\n", at);
    std::string l = text.substr(at, end - at);
    at = end == std::string::npos ? text.size() : end + 2;
    return l;
  };
  while (at < text.size()) {
    std::string code = line();
    code.erase(0, code.find_first_not_of(' '));
    std::string value = line();
    if (code != "1" && code != "2" && code != "3") value.erase(0, value.find_first_not_of(' '));
    out.emplace_back(code, value);
  }
  return out;
}

// The groups of the first record named `name`, up to the next 0 group.
LoftPairs loft_record(const LoftPairs& all, const std::string& name) {
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].first != "0" || all[i].second != name) continue;
    LoftPairs out;
    for (std::size_t j = i + 1; j < all.size() && all[j].first != "0"; ++j) out.push_back(all[j]);
    return out;
  }
  return {};
}

std::string loft_value(const LoftPairs& record, const std::string& code) {
  for (const auto& [c, v] : record)
    if (c == code) return v;
  return {};
}

TEST(LoftCurveMap, ReferencedCurvesAreEmbeddedAndTheAppIdReserved) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  entities::Arc arc;
  arc.common.owner = model;
  arc.center = {1, 2, 0};
  const Handle arc_handle = doc.add_entity(arc);
  entities::Text text;
  text.common.owner = model;
  const Handle text_handle = doc.add_entity(text);

  struct Case {
    const char* name;
    std::vector<Handle> sections;
    std::vector<std::string> curve_codes;  // the 90 groups of the surface data
  };
  const Case cases[] = {
      {"a drawing curve is embedded", {arc_handle}, {"17"}},
      {"a text is no curve: nothing embedded", {arc_handle, text_handle}, {}},
      {"a missing handle embeds nothing", {arc_handle, 0x7777}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document::CadDocument d = doc;
    auto surface = entities::Surface::make(entities::SurfaceKind::Lofted);
    surface.common.owner = model;
    std::get<entities::LoftedSurfaceParameters>(surface.parameters).cross_section_handles = c.sections;
    d.add_entity(std::move(surface));
    std::string out;
    DxfTextWriter w(out);
    ASSERT_TRUE(write_dxf_document(w, d, DxfVersion::AC1018));
    const LoftPairs all = loft_pairs_of(out);
    const LoftPairs loft = loft_record(all, "LOFTEDSURFACE");
    std::vector<std::string> codes;
    bool in_loft_data = false;
    for (std::size_t i = 0; i < loft.size(); ++i) {
      if (loft[i].first == "100") in_loft_data = loft[i].second == "AcDbLoftedSurface";
      if (in_loft_data && loft[i].first == "90" && i + 1 < loft.size() && loft[i + 1].first == "90") {
        codes.push_back(loft[i].second);
        // Counted in whole bytes, as the CAD program counts embedded bits.
        EXPECT_EQ(std::stoi(loft[i + 1].second) % 8, 0);
      }
    }
    EXPECT_EQ(codes, c.curve_codes);

    bool found = false;
    std::string reserved;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] != LoftPairs::value_type{"0", "APPID"}) continue;
      const LoftPairs r = loft_record(LoftPairs(all.begin() + static_cast<std::ptrdiff_t>(i), all.end()), "APPID");
      if (loft_value(r, "2") == "TALVERIN_LOFT_REFERENCES") {
        found = true;
        reserved = loft_value(r, "5");
      }
    }
    ASSERT_TRUE(found) << "the references need their APPID record";
    std::string seed;
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
      if (all[i].second == "$HANDSEED") seed = all[i + 1].second;
    EXPECT_LT(std::stoull(reserved, nullptr, 16), std::stoull(seed, nullptr, 16));
  }
}


// A written document holds a POINT's angle in degrees (its DXF group); the curve embedded from it
// holds the bits of a DWG point, whose angle is in radians.
TEST(LoftCurveMap, AnEmbeddedPointTakesItsAngleInRadians) {
  document::CadDocument doc;
  const Handle model = doc.block_records.get("*Model_Space")->handle;
  entities::Point point;
  point.common.owner = model;
  point.location = {1, 2, 3};
  point.x_axis_angle = 90.0;  // degrees, as the post-read fixes leave it
  const Handle point_handle = doc.add_entity(point);
  auto surface = entities::Surface::make(entities::SurfaceKind::Lofted);
  surface.common.owner = model;
  std::get<entities::LoftedSurfaceParameters>(surface.parameters).cross_section_handles = {point_handle};
  doc.add_entity(std::move(surface));
  std::string out;
  DxfTextWriter w(out);
  ASSERT_TRUE(write_dxf_document(w, doc, DxfVersion::AC1018));
  const LoftPairs loft = loft_record(loft_pairs_of(out), "LOFTEDSURFACE");
  std::string bits;
  bool in_curve = false;
  for (std::size_t i = 0; i < loft.size(); ++i) {
    if (loft[i].first == "90" && loft[i].second == "27") in_curve = true;
    else if (in_curve && loft[i].first == "310") bits += loft[i].second;
    else if (in_curve && loft[i].first != "90") in_curve = false;
  }
  entities::Point radians = point;
  radians.x_axis_angle = 1.5707963267948966;
  const auto want = io::dwg::encode_embedded_entity(entities::EmbeddedEntity(radians),
                                                    io::dwg::embedded_family_for(DxfVersion::AC1018), DxfVersion::AC1018);
  // Padded as the CAD program pads embedded bits: its fill 0xCC after the data, one byte more.
  std::vector<std::uint8_t> padded(want.bytes.begin(), want.bytes.begin() + static_cast<std::ptrdiff_t>((want.bit_count + 7) / 8));
  if (want.bit_count % 8 != 0) padded.back() = static_cast<std::uint8_t>(padded.back() | (0xCC & (0xFF >> (want.bit_count % 8))));
  padded.push_back(0xCC);
  std::string hex;
  for (const std::uint8_t b : padded) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  EXPECT_EQ(bits, hex);
}

}  // namespace
}  // namespace drevanto::io::dxf::writer::DREVANTO_TEST_FILE_ID
