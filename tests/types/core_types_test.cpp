/*
 * Checks the basic types: version texts, error messages, and the vector, matrix and box geometry.
 * Version and error cases run from tables that compare exact results. Geometry results that
 * involve rounding go through expect_vec, while those that must come back untouched are compared
 * exactly. The degenerate inputs, such as a zero normal or a zero bottom row, fix what callers get
 * in place of a division by zero.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "error/error.hpp"
#include "types/dxf_version.hpp"
#include "types/geometry.hpp"

namespace drevanto::DREVANTO_TEST_FILE_ID {
namespace {

// The text must match whole and in upper case, so a trailing space or "ac1018" gives no version.
// An AD prefix is taken like AC, and a number outside the known releases, such as 1019, is
// refused.
TEST(DxfVersionTest, ParsesReleaseTexts) {
  struct Case {
    const char* text;
    std::optional<DxfVersion> want;
  } cases[] = {
      {"AD1018", DxfVersion::AC1018}, {"AC1018", DxfVersion::AC1018}, {"ac1018", std::nullopt},
      {"AC1019", std::nullopt},       {"AC1018 ", std::nullopt},      {"AD1032", DxfVersion::AC1032},
      {"AC1009", DxfVersion::AC1009}, {"AD1009", DxfVersion::AC1009}, {"AC101", std::nullopt},
      {"AC1012", DxfVersion::AC1012}, {"AC1014", DxfVersion::AC1014}, {"AC1015", DxfVersion::AC1015},
      {"AC1021", DxfVersion::AC1021}, {"AC1024", DxfVersion::AC1024}, {"AC1027", DxfVersion::AC1027},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_dxf_version(c.text), c.want);
  }
  EXPECT_EQ(as_str(DxfVersion::Unknown), "UNKNOWN");
  EXPECT_EQ(as_str(DxfVersion::AC1015), "AC1015");
  // Versions compare in release order, so code may test for a range of releases with < and >.
  EXPECT_LT(DxfVersion::AC1015, DxfVersion::AC1018);
}

// Numbers print as upper-case hex without padding: 255 gives 0xFF and 0 gives 0x0. An unsupported
// version is shown in quotes with its quotes, backslashes and control characters escaped, while é
// stays readable. The case with a NUL inside passes its length of 7, since the string would
// otherwise end at that NUL.
TEST(DxfErrorTest, DisplayTexts) {
  struct Case {
    DxfError error;
    const char* want;
  } cases[] = {
      {DxfError::custom("abc"), "abc"},
      {DxfError::parse("abc"), "Parse error: abc"},
      {DxfError::invalid_handle(255), "Invalid handle: 0xFF"},
      {DxfError::object_not_found(0), "Object not found: handle 0x0"},
      {DxfError::checksum_mismatch(0x1234, 0), "CRC checksum mismatch: expected 0x1234, got 0x0"},
      {DxfError::unsupported_version("AC1099"), "Unsupported CAD version: \"AC1099\""},
      {DxfError::unsupported_version("a\"b\\c\td\x01"), "Unsupported CAD version: \"a\\\"b\\\\c\\td\\u{1}\""},
      {DxfError::unsupported_version(std::string("\r\n\0\xC3\xA9\xC2\xAD", 7)),
       "Unsupported CAD version: \"\\r\\n\\0\xC3\xA9\\u{ad}\""},
      // A lead byte without its continuation shows as U+FFFD and does not swallow the quote.
      {DxfError::unsupported_version("\xC3\""), "Unsupported CAD version: \"\xEF\xBF\xBD\\\"\""},
      {DxfError::invalid_dxf_code(-5), "Invalid DXF code: -5"},
      {DxfError::compression("x"), "Compression error: x"},
      {DxfError::invalid_entity_type("x"), "Invalid entity type: x"},
      {DxfError::invalid_header("x"), "Invalid file header: x"},
      {DxfError::invalid_format("x"), "Invalid file format: x"},
      {DxfError::invalid_sentinel("x"), "Invalid sentinel: x"},
      {DxfError::decompression("x"), "Decompression error: x"},
      {DxfError::decryption("x"), "Decryption error: x"},
      {DxfError::encoding("x"), "Encoding error: x"},
      {DxfError::not_implemented("x"), "Not implemented: x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.error.message(), c.want);
  }
  const auto io = DxfError::io(std::make_error_code(std::errc::no_such_file_or_directory));
  // Just the prefix is compared, because the rest is the system's own text and differs between
  // platforms.
  EXPECT_EQ(io.message().rfind("IO error: ", 0), 0u);
  EXPECT_EQ(hex_upper(0x1A2B), "0x1A2B");
  EXPECT_EQ(hex_upper(~0ull), "0xFFFFFFFFFFFFFFFF");
}

// The tolerance is absolute and applies to each component, so it suits the small coordinates used
// here.
void expect_vec(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

// The frame's X axis is a helper axis crossed with the normal, and the helper depends on how close
// the normal lies to world Z. For (0, 0, -1) the helper is Y, and Y x N = (-1, 0, 0).
TEST(GeometryTest, ArbitraryAxisFrames) {
  EXPECT_EQ(Matrix3::arbitrary_axis({0, 0, 5}), Matrix3::identity());
  const Matrix3 down = Matrix3::arbitrary_axis({0, 0, -1});
  expect_vec(down.column(0), {-1, 0, 0});
  expect_vec(down.column(1), {0, 1, 0});
  expect_vec(down.column(2), {0, 0, -1});
  // Just below the threshold the world Y axis is the helper; at it, world Z.
  const double below = 1.0 / 64.0 - 1e-9;
  // Normalising divides by a length slightly above 1, so x shrinks and stays below the threshold.
  const Vector3 n1 = Vector3{below, 0, 1}.normalize();
  expect_vec(Matrix3::arbitrary_axis(n1).column(0), Vector3::cross({0, 1, 0}, n1).normalize());
  // 1/64 is exact in binary, so x sits on the threshold itself, and z makes the length 1.
  const Vector3 n2{1.0 / 64.0, 0, std::sqrt(1.0 - 1.0 / 4096.0)};
  expect_vec(Matrix3::arbitrary_axis(n2).column(0), Vector3::cross({0, 0, 1}, n2).normalize());
  EXPECT_EQ(Matrix3::arbitrary_axis({0, 0, 0}), Matrix3{});
  // WCS to OCS inverts OCS to WCS on an orthonormal frame.
  const Matrix3 f = Matrix3::arbitrary_axis({0.3, -0.4, 0.5});
  expect_vec(f.wcs_to_ocs(f.ocs_to_wcs({1, 2, 3})), {1, 2, 3});
}

TEST(GeometryTest, TransformCompositionAndHomogeneousGuard) {
  const Vector3 c{1, 1, 0};
  // The rightmost matrix acts first: move c to the origin, scale, move back. (2, 1, 0) becomes (1,
  // 0, 0), then (2, 0, 0), then (3, 1, 0).
  const Matrix4 about_c = Matrix4::translation(c) * Matrix4::scaling({2, 2, 2}) * Matrix4::translation(-c);
  expect_vec(about_c.transform_point(c), c);
  expect_vec(about_c.transform_point({2, 1, 0}), {3, 1, 0});
  // In the reverse order c itself moves: (1, 1, 0) goes to (2, 2, 0), (4, 4, 0) and ends at (3, 3,
  // 0).
  const Matrix4 wrong = Matrix4::translation(-c) * Matrix4::scaling({2, 2, 2}) * Matrix4::translation(c);
  EXPECT_NE(wrong.transform_point(c), c);

  Matrix4 degenerate = Matrix4::identity();
  // A zero bottom row makes w = 0; the point must then come back without a division.
  degenerate.m[3] = {0, 0, 0, 0};
  expect_vec(degenerate.transform_point({1, 2, 3}), {1, 2, 3});
  Matrix4 projective = Matrix4::identity();
  // Here w = 2, so each coordinate is halved.
  projective.m[3][3] = 2.0;
  expect_vec(projective.transform_point({2, 4, 6}), {1, 2, 3});
  expect_vec(Matrix4::translation({5, 5, 5}).transform_direction({1, 0, 0}), {1, 0, 0});
  EXPECT_LT(Matrix4::scaling({-1, 1, 1}).linear_determinant(), 0.0);
}

TEST(GeometryTest, BoxOcsToWcs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A normal along +Z needs no conversion, so the box must come back as it was, NaN included.
  const BoundingBox3D with_nan{{nan, 0, 0}, {1, 2, 3}};
  const BoundingBox3D same = BoundingBox3D::ocs_to_wcs(with_nan, {0, 0, 1});
  EXPECT_TRUE(std::isnan(same.min.x));
  EXPECT_EQ(same.max, with_nan.max);
  // This normal negates x and z: x from 0 to 1 becomes -1 to 0, and z from 0 to 3 becomes -3 to 0.
  // The corners must be sorted again, or min would exceed max.
  const BoundingBox3D flipped = BoundingBox3D::ocs_to_wcs({{0, 0, 0}, {1, 2, 3}}, {0, 0, -1});
  expect_vec(flipped.min, {-1, 0, -3});
  expect_vec(flipped.max, {0, 2, 0});
  EXPECT_EQ(Vector3{}.normalize(), Vector3{});
}

}  // namespace
}  // namespace drevanto
