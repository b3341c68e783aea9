/*
 * Turns DXF text into a DxfScan. LineSource hands out lines, scan_dxf joins them into code/value
 * pairs, and Scanner collects the pairs into records until the next group 0 closes the current
 * one. Section, table and block names persist across records, so pairs must arrive in file order,
 * and end() must follow the last pair to store the open record. The first error stops the scan,
 * leaving what was read so far in the result. The line helpers at the end work on the raw text
 * without Scanner.
 */
#include "support/dxf_scan.hpp"

#include <charconv>
#include <fstream>
#include <iterator>

namespace drevanto::testing {

namespace {

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_ref_code(int code) { return code == 330 || (code >= 340 && code <= 369) || (code >= 390 && code <= 399); }
// 330 is left out because is_ref_code already takes it.
bool is_loose_code(int code) { return (code >= 320 && code <= 329) || (code >= 331 && code <= 339); }

// Splits the text into lines without their line ends, one at a time.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : text_(text) {}
  // A final line end adds no empty line: "a\n" gives "a" and then false. After a call, number() is
  // the line just returned, counted from 1.
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++number_;
    return true;
  }
  [[nodiscard]] std::size_t number() const { return number_; }
  [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

// The value is a view into the scanned text, so a Pair must not outlive it; line is that of the
// code, not of the value.
struct Pair {
  int code = 0;
  std::string_view value;
  std::size_t line = 0;
};

// State machine over the pairs. Some flags last for one record and are reset in start_record,
// while section_, table_ and block_ last until their end markers. It writes into the caller's
// DxfScan, which must outlive it.
class Scanner {
 public:
  explicit Scanner(DxfScan& out) : out_(out) {}

  void pair(const Pair& p) {
    ++out_.pairs;
    if (p.code == 0) {
      // The old record is closed first, because finish_record still needs the skip flag and the
      // current_ that start_record resets.
      finish_record();
      start_record(p);
      return;
    }
    if (in_header_) {
      header_pair(p);
      return;
    }
    // Pairs ahead of the first group 0 are counted but otherwise dropped.
    if (!have_record_) return;
    // Only the pair right after SECTION can name the section. HEADER then sends the following
    // pairs to header_pair until the next group 0.
    if (expect_section_name_) {
      expect_section_name_ = false;
      if (p.code == 2) {
        section_ = std::string(p.value);
        out_.sections.push_back(section_);
        in_header_ = section_ == "HEADER";
        skip_record_ = true;
        return;
      }
    }
    if (skip_record_) return;
    record_pair(p);
  }

  void end() { finish_record(); }

 private:
  void start_record(const Pair& p) {
    have_record_ = true;
    skip_record_ = false;
    in_header_ = false;
    in_reactors_ = false;
    in_app_group_ = false;
    in_layout_class_ = false;
    in_xdata_ = false;
    current_ = DxfRecord{};
    current_.type = std::string(p.value);
    current_.line = p.line;
    // The structural markers set skip_record_, so finish_record does not store them as records.
    if (current_.type == "SECTION") {
      expect_section_name_ = true;
      skip_record_ = true;
    } else if (current_.type == "ENDSEC") {
      section_.clear();
      skip_record_ = true;
    } else if (current_.type == "EOF") {
      skip_record_ = true;
    } else if (current_.type == "ENDTAB") {
      table_.clear();
      skip_record_ = true;
    }
    current_.section = section_;
  }

  void header_pair(const Pair& p) {
    // Group 9 names a variable, and the pairs after it belong to that variable until the next
    // group 9.
    if (p.code == 9) {
      variable_ = std::string(trim_blanks(p.value));
      return;
    }
    if (variable_ == "$ACADVER" && p.code == 1) out_.acadver = std::string(trim_blanks(p.value));
    if (variable_ == "$HANDSEED" && p.code == 5) out_.handseed = parse_dxf_handle(p.value);
    if (is_ref_code(p.code)) {
      if (const auto h = parse_dxf_handle(p.value)) out_.header_handles.push_back({variable_, p.code, *h});
    }
  }

  void record_pair(const Pair& p) {
    if (p.code >= 1000) {
      in_xdata_ = true;  // extended data; its 1005 handles may name anything
      return;
    }
    // The flag holds until the next group 0, so ordinary codes after extended data are ignored
    // too.
    if (in_xdata_) return;
    const bool dimstyle_record = current_.type == "DIMSTYLE";
    if ((p.code == 5 && !dimstyle_record) || (p.code == 105 && dimstyle_record)) {
      // The first value that parses as a handle wins.
      if (!current_.handle) current_.handle = parse_dxf_handle(p.value);
      return;
    }
    // name_taken_ makes an empty first name count: "" followed by "X" leaves the name empty.
    if (p.code == 2 && current_.name.empty() && !name_taken_) {
      current_.name = std::string(p.value);
      name_taken_ = true;
      return;
    }
    if (p.code == 67) {
      current_.paper_space = trim_blanks(p.value) == "1";
      return;
    }
    if (p.code == 100) {
      // Only the latest subclass marker counts, so a group 1 under an earlier marker is not taken
      // as the layout name.
      in_layout_class_ = trim_blanks(p.value) == "AcDbLayout";
      return;
    }
    if (p.code == 1 && in_layout_class_ && current_.type == "LAYOUT" && current_.layout_name.empty()) {
      current_.layout_name = std::string(p.value);
      return;
    }
    if (p.code == 102) {
      const std::string_view v = trim_blanks(p.value);
      if (v == "}") {
        in_reactors_ = in_app_group_ = false;
      } else if (v == "{ACAD_REACTORS") {
        in_reactors_ = true;
      } else if (!v.empty() && v.front() == '{') {
        // References inside such a group are still collected, but a 330 there cannot become the
        // owner.
        in_app_group_ = true;
      }
      return;
    }
    if (is_ref_code(p.code)) {
      const auto h = parse_dxf_handle(p.value);
      if (!h) {
        // A bad value here ends the scan, whereas a bad loose reference or record handle is passed
        // over.
        fail(p, "handle group with a value that is no handle");
        return;
      }
      // Reactor handles stay out of refs, since they may name records that are gone.
      if (p.code == 330 && in_reactors_) {
        current_.reactors.push_back(*h);
        return;
      }
      if (p.code == 330 && !in_app_group_ && !current_.owner) current_.owner = *h;
      // The owner is listed here as well, so a check over refs covers it.
      current_.refs.push_back({p.code, *h});
      return;
    }
    if (is_loose_code(p.code)) {
      if (const auto h = parse_dxf_handle(p.value)) current_.loose.push_back({p.code, *h});
    }
  }

  // Files the finished record under its section. This waits until the record is complete, because
  // name, paper_space and layout_name come from pairs after the group 0.
  void finish_record() {
    if (!have_record_ || skip_record_) {
      name_taken_ = false;
      return;
    }
    name_taken_ = false;
    DxfRecord& r = current_;
    if (section_ == "TABLES") {
      if (r.type == "TABLE") {
        // The table's head sets the name that later records are listed under, until ENDTAB clears
        // it.
        table_ = r.name;
        out_.table_names[table_];  // a table without records is still listed
      } else if (!table_.empty()) {
        out_.table_names[table_].push_back(r.name);
      }
      r.table = table_;
    } else if (section_ == "BLOCKS") {
      if (r.type == "BLOCK") {
        // The name stays set until ENDBLK, so entities in between count for this block: a LINE in
        // block "A" raises entities["BLOCK A"]["LINE"].
        block_ = r.name;
        out_.block_names.push_back(block_);
        r.block = block_;
      } else if (r.type == "ENDBLK") {
        r.block = block_;
        block_.clear();
      } else {
        r.block = block_;
        ++out_.entities[block_container(block_)][r.type];
      }
    } else if (section_ == "ENTITIES") {
      ++out_.entities[std::string(r.paper_space ? kPaperSpace : kModelSpace)][r.type];
    } else if (section_ == "OBJECTS" && r.type == "LAYOUT") {
      out_.layout_names.push_back(r.layout_name);
    }
    // r refers to current_, so the move comes after the last use of r.
    out_.records.push_back(std::move(r));
    current_ = DxfRecord{};
  }

  void fail(const Pair& p, std::string_view what) {
    // Only the first error is kept.
    if (out_.error.empty()) out_.error = "line " + std::to_string(p.line) + ": " + std::string(what);
  }

  DxfScan& out_;
  DxfRecord current_;
  std::string section_, table_, block_, variable_;
  bool have_record_ = false;
  bool skip_record_ = false;
  bool expect_section_name_ = false;
  bool in_header_ = false;
  bool in_reactors_ = false;
  bool in_app_group_ = false;
  bool in_layout_class_ = false;
  bool in_xdata_ = false;
  bool name_taken_ = false;
};

}  // namespace

std::string block_container(std::string_view block_name) { return "BLOCK " + std::string(block_name); }

std::optional<Handle> parse_dxf_handle(std::string_view text) {
  text = trim_blanks(text);
  // 16 hexadecimal digits are 64 bits.
  if (text.empty() || text.size() > 16) return std::nullopt;
  Handle value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be used up: "1F" gives 31, but "1G" and "0x1F" stop early and give none.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

DxfScan scan_dxf(std::string_view text) {
  DxfScan out;
  {
    const std::size_t first_end = text.find('\n');
    // Only the first line decides; mixed line ends further down do not change the flag.
    out.crlf = first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r';
  }
  Scanner scanner(out);
  LineSource lines(text);
  std::string_view code_line, value_line;
  while (lines.next(code_line)) {
    const std::size_t code_number = lines.number();
    const std::string_view code_text = trim_blanks(code_line);
    // A blank line elsewhere is an error, because a code must stand there.
    if (code_text.empty() && lines.at_end()) break;  // a blank last line
    int code = 0;
    const auto [end, ec] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (ec != std::errc{} || end != code_text.data() + code_text.size()) {
      out.error = "line " + std::to_string(code_number) + ": group code expected";
      break;
    }
    if (!lines.next(value_line)) {
      out.error = "line " + std::to_string(code_number) + ": group code without a value";
      break;
    }
    scanner.pair(Pair{code, value_line, code_number});
    // The scanner reports a bad handle only through out.error, so it is checked after each pair.
    if (!out.error.empty()) break;
    // Text after the EOF record is not read.
    if (code == 0 && value_line == "EOF") break;
  }
  // Also runs after an error, so the record open at that point is stored with the pairs it had.
  scanner.end();
  return out;
}

std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

DxfScan scan_dxf_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DxfScan out;
    out.error = "cannot read " + path.string();
    return out;
  }
  // The temporary text may go once the scan returns, because DxfScan holds strings of its own and
  // no views.
  return scan_dxf(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<std::string_view> dxf_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t e = text.find('\n', at);
    std::string_view l = text.substr(at, e == std::string_view::npos ? std::string_view::npos : e - at);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    at = e == std::string_view::npos ? text.size() : e + 1;
  }
  return lines;
}

std::map<std::string, std::vector<std::string_view>> object_record_lines(std::string_view text,
                                                                         bool (*keep)(std::string_view)) {
  const std::vector<std::string_view> lines = dxf_lines(text);
  // Codes may be padded on the left: "  0" becomes "0", and a blank line becomes empty.
  const auto code_of = [](std::string_view l) {
    const auto b = l.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string_view{} : l.substr(b);
  };
  std::map<std::string, std::vector<std::string_view>> out;
  bool in_objects = false;
  // Points into the map; this stays valid because inserting into a std::map does not move its
  // other values.
  std::vector<std::string_view>* current = nullptr;
  // Even indexes hold codes and odd ones values. An unpaired last line is left out.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string_view code = code_of(lines[i]), value = lines[i + 1];
    if (code == "0") {
      current = nullptr;
      // For "0, SECTION, 2, OBJECTS" the section name is three lines after the code. A record is
      // kept only if its handle is the first pair after group 0, as in the key "DICTIONARY C";
      // records with equal keys share one list.
      if (value == "SECTION" && i + 3 < lines.size()) in_objects = lines[i + 3] == "OBJECTS";
      else if (in_objects && keep(value) && i + 3 < lines.size() && code_of(lines[i + 2]) == "5")
        current = &out[std::string(value) + " " + std::string(lines[i + 3])];
    }
    if (current != nullptr) {
      current->push_back(lines[i]);
      current->push_back(value);
    }
  }
  return out;
}

}  // namespace drevanto::testing
