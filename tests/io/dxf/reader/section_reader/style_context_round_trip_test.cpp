// Styles, materials and context data of real drawings: what the converter writes reads back
// through the object readers and writes again to the same OBJECTS section.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../../../../cli/conversion_support.hpp"
#include "../../../../support/dxf_scan.hpp"
#include "../../../../support/fixtures.hpp"
#include "../dxf_builders.hpp"
#include "context_data_samples.hpp"
#include "io/dxf/reader/dxf_reader.hpp"
#include "objects/all.hpp"
#include "cli/pipeline.hpp"
#include "io/dxf/reader/section_reader/context_data_records.hpp"
#include "io/dxf/reader/section_reader/style_object_records.hpp"
#include "objects/context_data.hpp"

namespace drevanto::testing::DREVANTO_TEST_FILE_ID {
namespace {

using io::dxf::reader::SectionReader;

// Both the prefix and the suffix must match: ACDB_LEADEROBJECTCONTEXTDATA_CLASS passes, while an
// ACDB_ class with another ending is left alone.
bool is_context_record(std::string_view name) {
  return name.starts_with("ACDB_") && name.ends_with("CONTEXTDATA_CLASS");
}
bool is_style_record(std::string_view name) {
  return name == "MLINESTYLE" || name == "MLEADERSTYLE" || name == "VISUALSTYLE" || name == "MATERIAL";
}

// Expects the reader to stand just after the record's group 0 pair, whose value is passed in as
// the name. Names other than the four style kinds fall through to the context-data reader, so
// callers filter with is_style_record and is_context_record first.
Result<objects::ObjectBox> read_record(SectionReader& sr, document::CadDocument& doc, std::string_view name) {
  if (name == "MLINESTYLE") return io::dxf::reader::read_mline_style_record(sr);
  if (name == "MLEADERSTYLE") return io::dxf::reader::read_mleader_style_record(sr);
  if (name == "VISUALSTYLE") return io::dxf::reader::read_visual_style_record(sr);
  if (name == "MATERIAL") return io::dxf::reader::read_material_record(sr);
  return io::dxf::reader::read_object_context_data(sr, doc, name);
}

// Both members are views into the scanned text, so the string handed to objects_pairs must outlive
// the pairs made from it.
struct DxfLine {
  std::string_view code;
  std::string_view value;
};

// The pairs of the OBJECTS section, codes trimmed.
std::vector<DxfLine> objects_pairs(std::string_view text) {
  const std::vector<std::string_view> lines = drevanto::testing::dxf_lines(text);
  std::vector<DxfLine> out;
  bool inside = false;
  // A DXF pair is two lines, code then value; an odd last line has no value and is dropped.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    std::string_view code = lines[i];
    // For a line of blanks only, find_first_not_of gives npos; the min turns that into the whole
    // length, so the prefix removed never exceeds the view.
    code.remove_prefix(std::min(code.find_first_not_of(' '), code.size()));
    // The name OBJECTS counts only right after a SECTION pair, so the same text under a group 2
    // elsewhere does not start the section.
    if (code == "2" && lines[i + 1] == "OBJECTS" && !out.empty() && out.back().value == "SECTION") inside = true;
    if (inside && code == "0" && lines[i + 1] == "ENDSEC") break;
    out.push_back({code, lines[i + 1]});
    // Until the section starts, just the latest pair is kept, which is what the SECTION test above
    // looks back at. The result therefore opens with 0/SECTION and 2/OBJECTS, and the ENDSEC pair
    // is left out.
    if (!inside && out.size() > 1) out.erase(out.begin());
  }
  return out;
}

// An empty result means the lists are equal in content and length. The record name in the message
// follows the group 0 pairs of the first list; a list that ran out shows as (end), so a missing
// tail is reported too.
std::string first_difference(const std::vector<DxfLine>& a, const std::vector<DxfLine>& b) {
  std::string_view record = "?";
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && a[i].code == "0") record = a[i].value;
    if (i < a.size() && i < b.size() && a[i].code == b[i].code && a[i].value == b[i].value) continue;
    const auto show = [](const std::vector<DxfLine>& v, std::size_t k) {
      // The cut to 40 characters is for display; the comparison above uses the full values.
      return k < v.size() ? std::string(v[k].code) + "/" + std::string(v[k].value.substr(0, 40)) : std::string("(end)");
    };
    return "[" + std::string(record) + "] " + show(a, i) + " vs " + show(b, i);
  }
  return {};
}

// The order matters: fix_drawing works on the document itself, so the prepared drawing has to be
// made after it, and the writer takes both results.
Result<std::string> write_back(document::CadDocument& doc) {
  const cli::FixResult fixes = cli::fix_drawing(doc, std::nullopt);
  const cli::PreparedDrawing prepared = cli::prepare_drawing(doc);
  return cli::write_drawing(prepared, fixes);
}

// Each style and context record is cut out of the written text, read alone and put in place of the
// object that came from the DWG. A field the reader loses or changes then shows as a difference in
// the second text.
TEST(DxfStyleContextRoundTrip, WrittenStylesMaterialsAndContextDataReadBackUnchanged) {
  const std::vector<std::string> picks = {"r13/example_r13", "r14/Leader",  "r2000/Constraints",
                                          "r2007/Leader",    "r2013/Leader", "r2018/sample_2018"};
  std::size_t drawings = 0;
  std::map<std::string, std::size_t> kinds;
  for (const auto& dwg : r13_to_2018_drawings()) {
    const std::string id = drawing_id(dwg);
    if (std::find(picks.begin(), picks.end(), id) == picks.end()) continue;
    SCOPED_TRACE(id);
    auto outcome = cli::read_drawing(file_bytes(dwg));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
    document::CadDocument& doc = outcome->document;
    // This first result is discarded. Fixing may change the document, and comparing from an
    // unfixed one could report those changes as reader errors.
    ASSERT_TRUE(write_back(doc).has_value());
    auto first = write_back(doc);  // the fixed drawing, written as it stands
    ASSERT_TRUE(first.has_value());
    ++drawings;

    // The pairs point into the string held by first, which has to stay unchanged until the
    // comparison at the end of the loop.
    const auto pairs = objects_pairs(*first);
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].code != "0" || !(is_style_record(pairs[i].value) || is_context_record(pairs[i].value))) continue;
      const std::string name(pairs[i].value);
      TextPairs body;
      std::size_t k = i + 1;
      for (; k < pairs.size() && pairs[k].code != "0"; ++k)
        body.push_back({std::stoi(std::string(pairs[k].code)), std::string(pairs[k].value)});
      // A closing group 0 gives the reader something to stop at. Reading NEXT from the stream
      // afterwards shows that the record was consumed to its end and that the following one was
      // not touched.
      body.push_back({0, "NEXT"});
      const std::string text = dxf_text(body);
      auto stream = std::move(*io::dxf::reader::open_dxf_stream(as_bytes(text)));
      SectionReader sr(*stream);
      auto read = read_record(sr, doc, name);
      ASSERT_TRUE(read.has_value()) << name;
      auto next = stream->read_pair();
      ASSERT_TRUE(next.has_value() && next->has_value() && (*next)->value == "NEXT") << name;
      // The handle is copied out before the box is moved into the document below.
      const Handle h = (*read)->handle;
      // insert_or_assign would add a new object under a misread handle and leave the old one in
      // place; the check makes sure it replaces one.
      ASSERT_TRUE(doc.objects.contains(h)) << name;
      doc.objects.insert_or_assign(h, std::move(*read));
      ++kinds[name];
      ++replaced;
    }
    auto second = write_back(doc);
    ASSERT_TRUE(second.has_value());
    // Without a replaced record the comparison below would pass with no reader having been tested.
    EXPECT_GT(replaced, 0u);
    EXPECT_EQ(first_difference(pairs, objects_pairs(*second)), "");
  }
  if (drawings == 0) GTEST_SKIP() << "no fixture drawings beside the source tree";
  std::ostringstream seen;
  for (const auto& [k, n] : kinds) seen << " " << k << ":" << n;
  std::printf("records read back:%s\n", seen.str().c_str());
}


// Context data of every kind added to a real drawing: the written file passes the strict checker
// and every record reads back through the OBJECTS section and writes again to the same text.
TEST(DxfStyleContextRoundTrip, ContextDataOfEveryKindIsWrittenCleanAndReadsBack) {
  std::filesystem::path dwg;
  for (const auto& p : r13_to_2018_drawings())
    if (drawing_id(p) == "r2018/sample_2018") dwg = p;
  if (dwg.empty()) GTEST_SKIP() << "no fixture drawings beside the source tree";
  auto outcome = cli::read_drawing(file_bytes(dwg));
  ASSERT_TRUE(outcome.has_value());
  document::CadDocument& doc = outcome->document;
  Handle scale = 0;
  // Zero doubles as "not found yet", so the first scale met is kept and the check below fails when
  // the drawing has none.
  for (const auto& [h, o] : doc.objects)
    if (scale == 0 && o.as<objects::Scale>() != nullptr) scale = h;
  const Handle root = doc.header.named_objects_dictionary_handle;
  ASSERT_NE(scale, 0u);
  doc.refresh_next_handle();
  // The samples start 0x100 above the next free handle: a next handle of 0x500 puts the first at
  // 0x600. The filter below picks them out by this range, so no other record may fall inside it.
  const Handle first = doc.next_handle + 0x100;
  const auto samples = context_data_of_every_kind(first, root, scale);
  for (const auto& o : samples) doc.insert_object(objects::ObjectBox(o));
  auto written = write_back(doc);
  ASSERT_TRUE(written.has_value());

  // The records of the samples, by handle, as a file's text.
  const auto records = [&](const std::string& text) {
    std::map<Handle, std::string> out;
    const auto pairs = objects_pairs(text);
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
      // A record is recognised when its handle, group 5, comes directly after its group 0.
      if (pairs[i].code != "0" || pairs[i + 1].code != "5") continue;
      const Handle h = io::dxf::reader::parse_handle(pairs[i + 1].value);
      // The range holds as many handles as there are samples, so the count checked below comes out
      // right when they are numbered without gaps from first.
      if (h < first || h >= first + samples.size()) continue;
      std::string r;
      // The k == i case lets the record's own group 0 through; the next one ends it.
      for (std::size_t k = i; k < pairs.size() && (k == i || pairs[k].code != "0"); ++k)
        r += std::string(pairs[k].code) + "/" + std::string(pairs[k].value) + "\n";
      out[h] = r;
    }
    return out;
  };
  const auto before = records(*written);
  EXPECT_EQ(before.size(), samples.size());

  auto again = io::dxf::reader::read_dxf(as_bytes(*written));
  ASSERT_TRUE(again.has_value()) << again.error().message();
  for (const auto& o : samples) {
    const auto* back = again->document.get_object_as<objects::ObjectContextData>(o.handle);
    ASSERT_NE(back, nullptr) << o.handle;
    EXPECT_EQ(back->context_kind, o.context_kind);
    // The document keeps the scale in a table of its own, keyed by the object's handle, so it is
    // checked apart from the object.
    const Handle* s = again->document.context_data_scales.find(o.handle);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, scale);
  }
  auto rewritten = write_back(again->document);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(records(*rewritten), before);

  // The checker comes last, so the round trip above is tested even where it is not installed.
  if (!dxf_checker_available()) GTEST_SKIP() << "the DXF checker is not installed";
  ScratchDir scratch("context-kinds");
  const std::string out = scratch.file("context.dxf");
  {
    // The inner scope closes the file, and so flushes it, before the checker opens it.
    std::ofstream f(out, std::ios::binary);
    f << *written;
  }
  const auto run = run_program("/usr/bin/python3", {dxf_check_tool().string(), "--strict", out}, scratch.path().string());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

// The reference files' own records of these kinds read to their end without error; a leader
// context holds one vertex per group 10 of its record.
TEST(DxfStyleContextRoundTrip, ReferenceFilesRecordsRead) {
  std::size_t files = 0;
  std::map<std::string, std::size_t> kinds;
  for (const auto& dwg : fixture_drawings()) {
    const auto ref = reference_dxf(dwg);
    if (ref.empty()) continue;
    ++files;
    SCOPED_TRACE(ref.string());
    const std::string whole = read_text_file(ref);
    const auto pairs = objects_pairs(whole);
    document::CadDocument doc;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (pairs[i].code != "0" || !(is_style_record(pairs[i].value) || is_context_record(pairs[i].value))) continue;
      const std::string name(pairs[i].value);
      TextPairs body;
      std::size_t tens = 0;
      for (std::size_t k = i + 1; k < pairs.size() && pairs[k].code != "0"; ++k) {
        body.push_back({std::stoi(std::string(pairs[k].code)), std::string(pairs[k].value)});
        // Counted from the raw pairs, independently of the reader, to compare with the vertices it
        // returns.
        tens += pairs[k].code == "10" ? 1 : 0;
      }
      body.push_back({0, "NEXT"});
      const std::string text = dxf_text(body);
      auto stream = std::move(*io::dxf::reader::open_dxf_stream(as_bytes(text)));
      SectionReader sr(*stream);
      auto read = read_record(sr, doc, name);
      ASSERT_TRUE(read.has_value()) << name;
      auto next = stream->read_pair();
      ASSERT_TRUE(next.has_value() && next->has_value() && (*next)->value == "NEXT") << name;
      ++kinds[name];
      if (name == "ACDB_LEADEROBJECTCONTEXTDATA_CLASS") {
        const auto* o = read->as<objects::ObjectContextData>();
        ASSERT_NE(o, nullptr);
        const auto* l = std::get_if<objects::LeaderContextData>(&o->data);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->vertices.size(), tens);
        // The document started out empty, so a scale handle here comes from the record's own
        // groups.
        EXPECT_NE(o->scale_handle, 0u);
      }
    }
  }
  if (files == 0) GTEST_SKIP() << "no reference files beside the source tree";
  std::ostringstream seen;
  for (const auto& [k, n] : kinds) seen << " " << k << ":" << n;
  std::printf("reference records read:%s\n", seen.str().c_str());
  // Reference files that yield no matching record at all would otherwise pass unnoticed.
  EXPECT_FALSE(kinds.empty());
}

}  // namespace
}  // namespace drevanto::testing
