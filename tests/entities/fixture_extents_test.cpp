// The model-space boxes of every fixture drawing against the extents its reference DXF records.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cli/pipeline.hpp"
#include "entities/entity.hpp"
#include "support/dxf_scan.hpp"
#include "support/fixtures.hpp"

namespace drevanto::entities::DREVANTO_TEST_FILE_ID {
namespace {

// The header point `name` (groups 10, 20, 30) of DXF text; none when absent or unreadable.
std::optional<Vector3> header_point(const std::string& text, std::string_view name) {
  // Group codes and values sit on alternating lines, so each turn of the loop reads one pair; a
  // last code with no value line ends the loop.
  std::istringstream in(text);
  std::string code, value;
  bool found = false;
  std::array<std::optional<double>, 3> xyz;
  while (std::getline(in, code) && std::getline(in, value)) {
    const auto trim = [](std::string& s) {
      // On a blank line find_first_not_of returns npos and erase(0, npos) empties the string. The
      // back is stripped of '\r' too, because getline leaves it there when lines end in CRLF.
      s.erase(0, s.find_first_not_of(" \t"));
      while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    };
    trim(code);
    trim(value);
    if (!found) {
      if (code == "9" && value == name) found = true;
      // The first ENDSEC met before a match gives up, so a variable of the same name further down
      // the file is never picked up.
      if (code == "0" && value == "ENDSEC") return std::nullopt;
      continue;
    }
    // The next variable name or section marker closes this point's groups; reading on would let a
    // later variable's 10, 20 and 30 overwrite them.
    if (code == "9" || code == "0") break;
    const int c = code == "10" ? 0 : code == "20" ? 1 : code == "30" ? 2 : -1;
    if (c < 0) continue;
    try {
      // std::stod throws on text with no number in it and on a value outside double's range;
      // either one makes the whole point unreadable.
      xyz[static_cast<std::size_t>(c)] = std::stod(value);
    } catch (...) {
      return std::nullopt;
    }
  }
  // X and Y are required, while a missing Z counts as 0, so a header holding a 2D point still
  // gives a Vector3.
  if (!xyz[0] || !xyz[1]) return std::nullopt;
  return Vector3{*xyz[0], *xyz[1], xyz[2].value_or(0.0)};
}

// Boxes that are approximations reach past the tight extents the reference records; each entry
// names the drawing, the one kind allowed to stick out there, and why.
struct Approximate {
  const char* drawing;
  // Compared with the entity's type_name(), so it must be spelled as that returns it.
  std::string_view kind;
  const char* why;
};
constexpr const char* kClippedImage = "the image is clipped to a polygon; its box is the whole image";
constexpr Approximate kApproximate[] = {
    {"r14/Leader.dwg", "IMAGE", kClippedImage},
    {"r2000/Leader.dwg", "IMAGE", kClippedImage},
    {"r2004/Leader.dwg", "IMAGE", kClippedImage},
    {"r2007/Leader.dwg", "IMAGE", kClippedImage},
    {"r2010/Leader.dwg", "IMAGE", kClippedImage},
    {"r2013/Leader.dwg", "IMAGE", kClippedImage},
    {"r2018/Leader.dwg", "IMAGE", kClippedImage},
    {"r2004/Surface.dwg", "ELLIPSE", "an ellipse's box is the square around its major circle"},
    {"r2007/Ellipse.dwg", "ELLIPSE", "an ellipse's box is the square around its major circle"},
    {"r2007/Helix.dwg", "HELIX", "a helix's box is that of its control points"},
    {"r2007/Text.dwg", "MTEXT", "an MTEXT box spans its whole reference rectangle"},
};

bool allowed_outside(const std::string& drawing, std::string_view kind) {
  // Drawing and kind must both match: an IMAGE may stick out in r14/Leader.dwg, but any other kind
  // there still fails the test.
  for (const auto& a : kApproximate)
    if (drawing == a.drawing && kind == a.kind) return true;
  return false;
}

bool has_box(EntityType t) {
  // Rays and construction lines reach 1e10 by construction; the extents never count them.
  return t != EntityType::Ray && t != EntityType::XLine;
}

TEST(FixtureExtents, ModelSpaceBoxesLieWithinReferenceExtents) {
  const auto drawings = drevanto::testing::fixture_drawings();
  if (drawings.empty()) GTEST_SKIP() << "fixture drawings absent";
  int compared = 0;
  std::string outside;
  for (const auto& dwg : drawings) {
    const auto ref = drevanto::testing::reference_dxf(dwg);
    if (ref.empty()) continue;
    // Parent folder plus file name, such as "r2007/Helix.dwg", which is the form the kApproximate
    // entries use.
    const std::string name = dwg.parent_path().filename().string() + "/" + dwg.filename().string();
    SCOPED_TRACE(name);
    const std::string text = drevanto::testing::read_text_file(ref);
    const auto lo = header_point(text, "$EXTMIN");
    const auto hi = header_point(text, "$EXTMAX");
    // An empty drawing keeps the inverted default extents.
    if (!lo || !hi || lo->x > hi->x || lo->y > hi->y) continue;
    const auto bytes = drevanto::testing::file_bytes(dwg);
    auto outcome = cli::read_drawing(bytes);
    if (!outcome) continue;
    const auto& doc = outcome->document;
    const auto* model = doc.model_space();
    if (model == nullptr) continue;
    bool any = false;
    BoundingBox3D u;
    for (const Handle h : model->entity_handles) {
      const Entity* e = doc.get_entity(h);
      if (e == nullptr || !has_box(e->kind())) continue;
      const BoundingBox3D b = e->bounding_box();
      if (b == BoundingBox3D{}) continue;  // nothing to measure
      // The first measured box seeds the union, so the coordinates of a default box never enter
      // it.
      if (!any) {
        u = b;
        any = true;
        continue;
      }
      // std::fmin and std::fmax return the other operand when one is NaN, so one bad coordinate
      // doesn't wipe out the union.
      u.min = {std::fmin(u.min.x, b.min.x), std::fmin(u.min.y, b.min.y), std::fmin(u.min.z, b.min.z)};
      u.max = {std::fmax(u.max.x, b.max.x), std::fmax(u.max.y, b.max.y), std::fmax(u.max.z, b.max.z)};
    }
    if (!any) continue;
    ++compared;
    // The slack is 1% of the longest side and applies on every axis. Extents of 200 x 50 x 0 give
    // a span of 200 and w = 2, so even the flat Z may differ by 2. The 1e-9 floor keeps w above
    // zero when the extents are a single point.
    const double span = std::max({hi->x - lo->x, hi->y - lo->y, hi->z - lo->z, 1e-9});
    const double w = 0.01 * span;
    const bool inside = u.min.x >= lo->x - w && u.min.y >= lo->y - w && u.min.z >= lo->z - w &&
                        u.max.x <= hi->x + w && u.max.y <= hi->y + w && u.max.z <= hi->z + w;
    if (inside) continue;
    const auto sticks_out = [&](const BoundingBox3D& b) {
      return b.min.x < lo->x - w || b.min.y < lo->y - w || b.min.z < lo->z - w || b.max.x > hi->x + w ||
             b.max.y > hi->y + w || b.max.z > hi->z + w;
    };
    std::ostringstream msg;
    bool unexpected = false;
    msg << name << ": boxes (" << u.min.x << ", " << u.min.y << ", " << u.min.z << ")-(" << u.max.x << ", "
        << u.max.y << ", " << u.max.z << ") extents (" << lo->x << ", " << lo->y << ", " << lo->z << ")-(" << hi->x
        << ", " << hi->y << ", " << hi->z << "); outside:";
    // The union is outside, so a second pass tests each box on its own to name the entities
    // responsible, with their handles in hex.
    for (const Handle h : model->entity_handles) {
      const Entity* e = doc.get_entity(h);
      if (e == nullptr || !has_box(e->kind())) continue;
      const BoundingBox3D b = e->bounding_box();
      if (b == BoundingBox3D{} || !sticks_out(b)) continue;
      msg << " " << e->type_name() << " " << std::hex << h << std::dec;
      if (!allowed_outside(name, e->type_name())) unexpected = true;
    }
    msg << "\n";
    // One entity that isn't allowed is enough to report the drawing, and the message then lists
    // the allowed ones as well.
    if (unexpected) outside += msg.str();
  }
  EXPECT_TRUE(outside.empty()) << outside;
  // This skip can't hide a failure: text reaches outside only after compared has been raised.
  if (compared == 0) GTEST_SKIP() << "no fixture drawing with a reference DXF and extents";
  std::cout << "[ extents  ] " << compared << " drawings compared with their reference extents\n";
}

}  // namespace
}  // namespace drevanto::entities
