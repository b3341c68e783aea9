/*
 * Checks the steps between reading a drawing and writing it out. apply_post_read_fixes and
 * fix_drawing change a CadDocument in place, and the FixResult of the latter carries the output
 * encoding that write_drawing is given later. Further tests cover the size limit on writing and
 * the diagnostic added for a file signature that is not a known release. The documents are built
 * in memory, so no drawing files are needed.
 */
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "cli/pipeline.hpp"
#include "entities/hatch.hpp"
#include "entities/line.hpp"
#include "entities/point.hpp"

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

using document::CadDocument;

// Point angles and elliptic edges go from radians to degrees, while circular edges keep their
// radians. With pi/2 on the second point the result is 1.5707963267948966 * 180 / pi = 90.
TEST(PostReadFixesTest, AnglesToDegrees) {
  CadDocument doc;
  auto p0 = std::make_shared<entities::Point>();
  auto p90 = std::make_shared<entities::Point>();
  p90->x_axis_angle = 1.5707963267948966;
  auto hatch = std::make_shared<entities::Hatch>();
  entities::BoundaryPath path;
  path.edges.push_back(entities::CircularArcEdge{.start_angle = 0.0, .end_angle = 3.141592653589793});
  entities::EllipticArcEdge ell;
  ell.start_angle = 0.0;
  ell.end_angle = 3.141592653589793;
  path.edges.push_back(ell);
  hatch->boundary_paths.push_back(path);
  // The same path goes into both lists, so a fix that walked only boundary_paths would fail here.
  hatch->mpolygon_paths.push_back(path);
  doc.add_entity(p0);
  doc.add_entity(p90);
  doc.add_entity(hatch);
  // A second holder keeps the record as read.
  const std::shared_ptr<entities::Entity> kept = doc.entities[1];

  apply_post_read_fixes(doc, std::nullopt);

  EXPECT_EQ(static_cast<const entities::Point&>(*doc.entities[0]).x_axis_angle, 0.0);
  EXPECT_EQ(static_cast<const entities::Point&>(*doc.entities[1]).x_axis_angle, 90.0);
  // The document shares its entities through shared_ptr, so the fix has to put a changed copy in
  // the slot. Writing through the pointer would turn this holder's angle into 90 as well.
  EXPECT_EQ(static_cast<const entities::Point&>(*kept).x_axis_angle, 1.5707963267948966);
  const auto& h = static_cast<const entities::Hatch&>(*doc.entities[2]);
  for (const auto* paths : {&h.boundary_paths, &h.mpolygon_paths}) {
    const auto& circ = std::get<entities::CircularArcEdge>((*paths)[0].edges[0]);
    // The circular edge began with the same end angle as the elliptic one and must come out
    // untouched.
    EXPECT_EQ(circ.end_angle, 3.141592653589793);
    const auto& e = std::get<entities::EllipticArcEdge>((*paths)[0].edges[1]);
    EXPECT_EQ(e.start_angle, 0.0);
    EXPECT_DOUBLE_EQ(e.end_angle, 180.0);
  }
}

// Old code page names are replaced by their ANSI_ form, and the target release decides whether the
// text is UTF-8. The lookup is case-sensitive: BIG5 becomes ANSI_950, but big5 is left as stored.
TEST(PostReadFixesTest, CodePageRenamesAndOutputEncoding) {
  struct Case {
    const char* stored;
    DxfVersion target;
    const char* renamed;
    bool utf8;
  } cases[] = {
      {"BIG5", DxfVersion::AC1018, "ANSI_950", false},   {"big5", DxfVersion::AC1018, "big5", false},
      {"JOHAB", DxfVersion::AC1015, "ANSI_1361", false}, {"KOREAN", DxfVersion::AC1014, "ANSI_949", false},
      {"GB2312", DxfVersion::AC1021, "ANSI_936", true},  {"ANSI_1252", DxfVersion::AC1032, "ANSI_1252", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    CadDocument doc;
    doc.header.dwgcodepage = c.stored;
    const FixResult r = fix_drawing(doc, c.target);
    EXPECT_EQ(doc.header.dwgcodepage, c.renamed);
    EXPECT_EQ(doc.version, c.target);
    // An empty output_encoding stands for UTF-8. In this table that holds for AC1021 and AC1032,
    // while AC1014, AC1015 and AC1018 get a legacy encoding.
    EXPECT_EQ(!r.output_encoding.has_value(), c.utf8);
  }
  // The encoding has to follow from the renamed page. The comparison also fails if ANSI_950 itself
  // were unknown, since an empty optional never equals a value.
  CadDocument big5;
  big5.header.dwgcodepage = "BIG5";
  const FixResult r = fix_drawing(big5, DxfVersion::AC1018);
  ASSERT_TRUE(r.output_encoding.has_value());
  EXPECT_EQ(*r.output_encoding, io::dxf::encoding_from_code_page("ANSI_950"));
}

// An entity that says it belongs to a block is dropped from the model-space list, but one marked
// as paper space is not, nor is a handle that names no entity.
TEST(PostReadFixesTest, StraysLeaveTheModelSpaceList) {
  CadDocument doc;
  auto owned_elsewhere = std::make_shared<entities::Line>();
  owned_elsewhere->common.space_given = 1;
  owned_elsewhere->common.space = entities::kSpaceBlock;
  auto paper = std::make_shared<entities::Line>();
  paper->common.space_given = 1;
  paper->common.space = entities::kSpacePaper;
  auto plain = std::make_shared<entities::Line>();
  const Handle stray = doc.add_entity(std::move(owned_elsewhere));
  const Handle paper_h = doc.add_entity(std::move(paper));
  const Handle plain_h = doc.add_entity(std::move(plain));
  auto* model = doc.block_records.get_mut("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  // Sets the whole list, whatever add_entity left there. The stray stands in it twice to show that
  // both mentions go and that the order of the rest is kept.
  model->entity_handles = {stray, paper_h, 0xFFFF, stray, plain_h};

  // The result is 1 although two list entries are removed: the stray entity is counted once.
  EXPECT_EQ(apply_post_read_fixes(doc, std::nullopt), 1u);
  EXPECT_EQ(model->entity_handles, (std::vector<Handle>{paper_h, 0xFFFF, plain_h}));
  // Only the list entry goes; the entity itself stays in the document.
  EXPECT_NE(doc.get_entity(stray), nullptr);
}

}  // namespace
}  // namespace drevanto::cli

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

// The code page name in the header and the encoding used for the text must agree, or a reader
// would decode the file wrongly. ASCII and UTF-8 are therefore renamed to ANSI_1252 for the older
// targets, while ASCII stays for AC1032, where no legacy encoding is used.
TEST(PostReadFixesTest, CodePageNameAndOutputEncodingAgree) {
  struct Case {
    const char* stored;
    DxfVersion target;
    const char* written;
    std::optional<io::dxf::LegacyEncoding> encoding;
  } cases[] = {
      {"JOHAB", DxfVersion::AC1015, "ANSI_1361", io::dxf::LegacyEncoding::johab()},
      {"ASCII", DxfVersion::AC1015, "ANSI_1252", io::dxf::LegacyEncoding::windows_1252()},
      {"UTF-8", DxfVersion::AC1018, "ANSI_1252", io::dxf::LegacyEncoding::windows_1252()},
      {"ASCII", DxfVersion::AC1032, "ASCII", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + std::string(as_str(c.target)));
    CadDocument doc;
    doc.header.dwgcodepage = c.stored;
    const FixResult r = fix_drawing(doc, c.target);
    EXPECT_EQ(doc.header.dwgcodepage, c.written);
    EXPECT_EQ(r.output_encoding, c.encoding);
    // Looks the written name up again, with windows-1252 as the fallback on both sides, so a name
    // without an encoding of its own still compares equal when the output is UTF-8.
    EXPECT_EQ(io::dxf::encoding_from_code_page(doc.header.dwgcodepage).value_or(io::dxf::LegacyEncoding::windows_1252()),
              c.encoding.value_or(io::dxf::LegacyEncoding::windows_1252()));
  }
}

TEST(WriteLimitTest, WritingStopsSoonAfterTheLimit) {
  const CadDocument doc;
  // Points at doc and holds no copy, so doc has to outlive it.
  const PreparedDrawing prepared{&doc, std::nullopt};
  const FixResult fixes;
  const auto whole = write_drawing(prepared, fixes);
  ASSERT_TRUE(whole.has_value());
  // The full text must be far longer than the 4,096 limit below; otherwise finishing the whole
  // text could pass for stopping early.
  ASSERT_GT(whole->size(), 20'000u);
  OutputLimit limit{4'096};
  const auto stopped = write_drawing(prepared, fixes, nullptr, &limit);
  EXPECT_FALSE(stopped.has_value());
  EXPECT_TRUE(limit.exceeded);
  // The count may run past the limit before writing stops, so the test asks for a range and not
  // for an exact value.
  EXPECT_GT(limit.written, 4'096u);
  EXPECT_LT(limit.written, 8'192u);  // stopped near the limit, not after the whole text
  // A limit equal to the full size is enough: only going beyond it counts as exceeded.
  OutputLimit roomy{whole->size()};
  EXPECT_TRUE(write_drawing(prepared, fixes, nullptr, &roomy).has_value());
  EXPECT_FALSE(roomy.exceeded);
}

TEST(UnknownReleaseTest, SignatureIsReportedAndTheWrittenReleaseNamed) {
  std::string bytes = "AC1099";
  // The signature is followed by zeros up to 512 bytes. Reading such input still succeeds, with
  // the release unrecognised.
  bytes.resize(0x200, '\0');
  // The span is a view into the string, which must not be resized while input is in use.
  const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto outcome = read_drawing(input);
  ASSERT_TRUE(outcome.has_value());
  // Reading may add diagnostics of its own, so the test counts from here and expects exactly one
  // more.
  const std::size_t before = outcome->stats.diagnostics.size();
  note_unknown_release(*outcome, input, DxfVersion::AC1032);
  EXPECT_EQ(outcome->stats.source_version, "Unknown");
  ASSERT_EQ(outcome->stats.diagnostics.size(), before + 1);
  const auto& d = outcome->stats.diagnostics.back();
  EXPECT_NE(d.message.find("AC1099"), std::string::npos) << d.message;
  EXPECT_NE(d.message.find("AC1032"), std::string::npos) << d.message;

  auto known = read_drawing(input);
  ASSERT_TRUE(known.has_value());
  std::string r2000 = "AC1015";
  const std::span<const std::uint8_t> good(reinterpret_cast<const std::uint8_t*>(r2000.data()), r2000.size());
  const std::string version = known->stats.source_version;
  // The note goes by the signature in the bytes passed in. These begin with AC1015, a known
  // release, so source_version keeps what read_drawing put there.
  note_unknown_release(*known, good, DxfVersion::AC1015);
  EXPECT_EQ(known->stats.source_version, version);
}

}  // namespace
}  // namespace drevanto::cli

namespace drevanto::cli::DREVANTO_TEST_FILE_ID {
namespace {

// The fix turns elliptic-edge angles into degrees once and marks the hatch, so a transform after
// it lands on the degrees of the edge it would have given before.
TEST(PostReadFixesTest, HatchTransformsAfterTheDegreesFix) {
  entities::Hatch before;
  entities::BoundaryPath path;
  path.edges.push_back(entities::EllipticArcEdge{{1, 2}, {2, 1}, 0.5, 0.4, 2.0, true});
  before.boundary_paths.push_back(path);
  CadDocument doc;
  // The document gets its own copy of the hatch, so before stays in radians and serves as the
  // yardstick.
  doc.add_entity(std::make_shared<entities::Hatch>(before));
  apply_post_read_fixes(doc, std::nullopt);
  auto& fixed = static_cast<entities::Hatch&>(entities::make_writable(doc.entities_mut()[0]));
  EXPECT_TRUE(fixed.elliptic_angles_in_degrees);
  // Scaling y by 3 and x by 1 changes the ellipse's ratio and its angles, not just its size. A
  // transform that took the stored degrees for radians would therefore give other values.
  fixed.scale_xyz({1, 3, 1});
  before.scale_xyz({1, 3, 1});
  const auto& a = std::get<entities::EllipticArcEdge>(before.boundary_paths[0].edges[0]);
  const auto& b = std::get<entities::EllipticArcEdge>(fixed.boundary_paths[0].edges[0]);
  // 57.29577951308232 is 180 / pi. Both hatches had the same scaling, so their angles may differ
  // only by the unit.
  EXPECT_NEAR(b.start_angle, a.start_angle * 57.29577951308232, 1e-9);
  EXPECT_NEAR(b.end_angle, a.end_angle * 57.29577951308232, 1e-9);
  EXPECT_NEAR(b.minor_ratio, a.minor_ratio, 1e-12);
}

}  // namespace
}  // namespace drevanto::cli
