// Drawings holding IMAGE, WIPEOUT, MESH and PDFUNDERLAY records, read and compared record by
// record (by handle) with the reference DXF beside them.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "entities/mesh.hpp"
#include "entities/raster_image.hpp"
#include "entities/underlay.hpp"
#include "entities/wipeout.hpp"
#include "io/dwg/dwg_reader/dwg_reader.hpp"
#include "support/fixtures.hpp"

namespace drevanto::io::dwg::DREVANTO_TEST_FILE_ID {
namespace {

// The groups of one reference record: code to the values under it, in order.
using Groups = std::multimap<int, std::string>;

// Every record named `name` of the reference DXF, by handle.
std::map<Handle, Groups> reference_records(const std::filesystem::path& dxf, const std::string& name) {
  // Opened in binary so that line ends arrive unchanged on every platform; trim then takes off the
  // '\r' that a CRLF file leaves on each line.
  std::ifstream in(dxf, std::ios::binary);
  std::string code, value;
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    // For a string that is empty by now, find_first_not_of gives npos and the erase does nothing,
    // so a blank value stays an empty string.
    s.erase(0, s.find_first_not_of(' '));
  };
  std::map<Handle, Groups> out;
  Groups current;
  bool inside = false;
  // Files the collected groups under the record's own handle, read as hexadecimal. A record
  // without group 5 is dropped, and of two with the same handle the later one stays. The clear
  // also brings the moved-from map back to a known empty state.
  auto flush = [&] {
    if (!inside) return;
    if (const auto it = current.find(5); it != current.end())
      out[std::strtoull(it->second.c_str(), nullptr, 16)] = std::move(current);
    current.clear();
  };
  // A DXF file is a run of line pairs, the group code and then its value, so two lines are taken
  // per turn.
  while (std::getline(in, code) && std::getline(in, value)) {
    trim(code);
    trim(value);
    // Group 0 starts a new record and thereby ends the one before it, which is why flush runs
    // before `inside` is set for the new name.
    if (code == "0") {
      flush();
      inside = value == name;
      continue;
    }
    if (!inside) continue;
    // Only the kind's own groups: the head's (92 and 310 of the graphics among them) are dropped
    // at each subclass marker.
    if (code == "100") {
      // The handle is copied out before the clear, which would destroy it, and put back after it.
      // As this happens at each marker, a finished record holds group 5 and the groups after its
      // last 100.
      const std::string handle = current.contains(5) ? current.find(5)->second : std::string();
      current.clear();
      if (!handle.empty()) current.emplace(5, handle);
      continue;
    }
    // Equal keys of a multimap keep their insertion order, so repeated groups such as the vertices
    // stay in file order; real() with `nth` depends on that.
    current.emplace(std::stoi(code), value);
  }
  // The last record has no following group 0 when the file ends right after it.
  flush();
  return out;
}

// The value of a group the reference leaves out at its default.
double real_or(const Groups& g, int code, double fallback) {
  const auto it = g.find(code);
  return it == g.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
}

// Gives the nth value (from 0) under a code: real(g, 10, 2) starts at the first group 10 and steps
// twice. Stepping beyond the last one lands on another code or the end, which is reported as a
// failure; the 0.0 returned then only lets the test go on.
double real(const Groups& g, int code, std::size_t nth = 0) {
  auto it = g.lower_bound(code);
  for (std::size_t i = 0; i < nth && it != g.end(); ++i) ++it;
  if (it == g.end() || it->first != code) {
    ADD_FAILURE() << "reference record lacks group " << code;
    return 0.0;
  }
  return std::strtod(it->second.c_str(), nullptr);
}

// The kind is compared before the cast, so T must be the type that its kKind stands for. The
// pointers belong to `doc` and are valid only while it lives.
template <typename T>
std::vector<const T*> entities_of(const document::CadDocument& doc) {
  std::vector<const T*> out;
  for (const auto& e : doc.entities)
    if (e && e->kind() == T::kKind) out.push_back(static_cast<const T*>(e.get()));
  return out;
}

// Gives nullopt in two cases: a missing drawing is passed over quietly, while a drawing that can't
// be read is first recorded as a test failure.
std::optional<read_result::ReadOutcome> read_fixture(const std::string& relative) {
  const auto path = drevanto::testing::fixtures_dir() / relative;
  if (!std::filesystem::exists(path)) return std::nullopt;
  const std::vector<std::uint8_t> bytes = drevanto::testing::file_bytes(path);
  DwgReader reader(bytes);
  reader.failsafe = true;
  auto read = reader.read();
  if (!read) {
    ADD_FAILURE() << relative << ": " << read.error().message();
    return std::nullopt;
  }
  return std::move(*read);
}

// Runs `check` on every entity of kind T with the reference record of the same handle.
template <typename T, typename Check>
void compare_with_reference(const std::string& drawing, const std::string& record, Check check) {
  SCOPED_TRACE(drawing + " " + record);
  const auto outcome = read_fixture(drawing);
  if (!outcome) return;
  const auto dwg = drevanto::testing::fixtures_dir() / drawing;
  const auto ref_path = drevanto::testing::reference_dxf(dwg);
  // A failed ASSERT returns from this function only, so a caller looping over several drawings
  // still goes on to the next.
  ASSERT_FALSE(ref_path.empty());
  const auto refs = reference_records(ref_path, record);
  const auto found = entities_of<T>(outcome->document);
  ASSERT_FALSE(found.empty());
  // Equal counts, together with the lookup of each handle below, also bring out reference records
  // that the reader left out.
  EXPECT_EQ(found.size(), refs.size());
  for (const T* e : found) {
    SCOPED_TRACE(e->common.handle);
    const auto it = refs.find(e->common.handle);
    ASSERT_NE(it, refs.end());
    check(*e, it->second);
  }
}

// Rotation is held in radians and group 50 in degrees, hence the factor 180/pi: 1.5707963 becomes
// 90. The reference may omit group 50, which then counts as 0.
TEST(RasterFixtures, UnderlaysMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  compare_with_reference<entities::Underlay>("r2004/Underlay.dwg", "PDFUNDERLAY", [](const auto& u, const Groups& g) {
    EXPECT_EQ(u.underlay_kind, entities::kUnderlayPdf);
    EXPECT_NEAR(u.insertion_point.x, real(g, 10), 1e-9);
    EXPECT_NEAR(u.insertion_point.y, real(g, 20), 1e-9);
    // The drawing stores the rotation ahead of the scale factors.
    EXPECT_NEAR(u.rotation * 57.29577951308232, real_or(g, 50, 0.0), 1e-9);
    EXPECT_NEAR(u.scale.x, real(g, 41), 1e-9);
    EXPECT_NEAR(u.scale.y, real(g, 42), 1e-9);
    EXPECT_NEAR(u.scale.z, real(g, 43), 1e-9);
    EXPECT_EQ(u.flags, static_cast<int>(real(g, 280)));
    EXPECT_EQ(u.contrast, static_cast<int>(real(g, 281)));
    EXPECT_EQ(u.fade, static_cast<int>(real(g, 282)));
    // Handles are hexadecimal text, so they are parsed in base 16 and not through real().
    EXPECT_EQ(u.definition_handle, std::strtoull(g.find(340)->second.c_str(), nullptr, 16));
    EXPECT_EQ(u.clip_boundary.size(), g.count(11));
  });
}

TEST(RasterFixtures, MeshesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  compare_with_reference<entities::Mesh>("r2004/Surface.dwg", "MESH", [](const auto& m, const Groups& g) {
    EXPECT_EQ(m.vertices.size(), static_cast<std::size_t>(real(g, 92)));
    // Group 93 gives the length of the flat face list, where each face is its vertex count
    // followed by its indices. A quad and a triangle make (4 + 1) + (3 + 1) = 9.
    std::size_t face_list = 0;
    for (const auto& f : m.faces) face_list += f.vertex_indices.size() + 1;
    EXPECT_EQ(face_list, static_cast<std::size_t>(real(g, 93)));
    EXPECT_EQ(m.edges.size(), static_cast<std::size_t>(real(g, 94)));
    // Must hold before the next line, where size() - 1 would wrap around and back() would be
    // undefined for an empty list.
    ASSERT_FALSE(m.vertices.empty());
    // Comparing the last vertex shows that the list kept its order and length: with 8 vertices it
    // is matched with the eighth group 10.
    EXPECT_NEAR(m.vertices.back().x, real(g, 10, m.vertices.size() - 1), 1e-9);
  });
}

TEST(RasterFixtures, ImagesMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  for (const char* drawing : {"r14/Leader.dwg", "r2004/Leader.dwg", "r2018/Leader.dwg"}) {
    compare_with_reference<entities::RasterImage>(drawing, "IMAGE", [](const auto& i, const Groups& g) {
      EXPECT_NEAR(i.insertion_point.x, real(g, 10), 1e-9);
      EXPECT_NEAR(i.u_vector.x, real(g, 11), 1e-12);
      EXPECT_EQ(i.size, (Vector2{real(g, 13), real(g, 23)}));
      EXPECT_EQ(i.display_flags, static_cast<int>(real(g, 70)));
      EXPECT_EQ(i.clip_boundary_type, static_cast<int>(real(g, 71)));
      ASSERT_TRUE(i.image_def_handle.has_value());
      EXPECT_EQ(*i.image_def_handle, std::strtoull(g.find(340)->second.c_str(), nullptr, 16));
      // The post pass takes the path from the image definition.
      EXPECT_FALSE(i.file_path.empty());
    });
  }
}

TEST(RasterFixtures, WipeoutsMatchTheReference) {
  DREVANTO_REQUIRE_FIXTURES();
  compare_with_reference<entities::Wipeout>("r13/example_r13.dwg", "WIPEOUT", [](const auto& w, const Groups& g) {
    EXPECT_NEAR(w.insertion_point.x, real(g, 10), 1e-8);
    EXPECT_NEAR(w.u_vector.x, real(g, 11), 1e-8);
    EXPECT_EQ(w.clip_boundary_type, static_cast<int>(real(g, 71)));
    // front() below needs at least one vertex; it is compared with the first group 14.
    ASSERT_FALSE(w.clip_boundary.empty());
    EXPECT_NEAR(w.clip_boundary.front().x, real(g, 14), 1e-12);
  });
}

}  // namespace
}  // namespace drevanto::io::dwg
