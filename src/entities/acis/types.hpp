#pragma once
// The in-memory ACIS model shared by the SAT and SAB codecs: a header plus records of tokens that
// stay close to the file form, so data of any ACIS class passes through unchanged.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drevanto::entities::acis {

// A record number that `Pointer` tokens and attribute slots refer to; -1 means none.
using SatPointer = std::int32_t;
inline constexpr SatPointer kNoSatPointer = -1;

enum class SatTokenKind : std::uint8_t {
  Word = 0,
  Pointer = 1,
  Integer = 2,
  Float = 3,
  CountedString = 4,
  Position = 5,
  True = 6,
  False = 7,
  Terminator = 8,
  EnumWord = 9,
  RawSab = 10,
};

// One token of a record, 32 bytes: a model holds one per byte of its binary form at worst. Numbers
// and points sit inline; texts and SAB payloads inline up to 24 bytes, longer ones in one block.
struct SatToken {
  SatTokenKind kind = SatTokenKind::Word;
  // RawSab: the tag byte.
  std::uint8_t sab_tag = 0;

  SatToken() = default;
  SatToken(const SatToken& o) { copy_from(o); }
  SatToken(SatToken&& o) noexcept : kind(o.kind), sab_tag(o.sab_tag), size_(o.size_), v_(o.v_) { o.size_ = 0; }
  SatToken& operator=(const SatToken& o) {
    if (this != &o) {
      SatToken c(o);
      *this = std::move(c);
    }
    return *this;
  }
  SatToken& operator=(SatToken&& o) noexcept {
    if (this != &o) {
      release();
      kind = o.kind;
      sab_tag = o.sab_tag;
      size_ = o.size_;
      v_ = o.v_;
      o.size_ = 0;
    }
    return *this;
  }
  ~SatToken() { release(); }

  static SatToken pointer(SatPointer p) {
    SatToken t;
    t.kind = SatTokenKind::Pointer;
    t.v_.integer = p;
    return t;
  }
  static SatToken boolean(bool v) {
    SatToken t;
    t.kind = v ? SatTokenKind::True : SatTokenKind::False;
    return t;
  }
  // RawSab: the tag byte and the payload exactly as it follows the tag (length prefixes included).
  static SatToken raw_sab(std::uint8_t tag, std::span<const std::uint8_t> payload) {
    SatToken t;
    t.kind = SatTokenKind::RawSab;
    t.sab_tag = tag;
    t.store(reinterpret_cast<const char*>(payload.data()), payload.size());
    return t;
  }
  static SatToken raw_sab(std::uint8_t tag, std::initializer_list<std::uint8_t> payload) {
    return raw_sab(tag, std::span<const std::uint8_t>(payload.begin(), payload.size()));
  }
  static SatToken word(std::string_view text) { return with_text(SatTokenKind::Word, text); }
  static SatToken enum_word(std::string_view text) { return with_text(SatTokenKind::EnumWord, text); }
  static SatToken counted(std::string_view text) { return with_text(SatTokenKind::CountedString, text); }
  static SatToken integer_value(std::int64_t v) {
    SatToken t;
    t.kind = SatTokenKind::Integer;
    t.v_.integer = v;
    return t;
  }
  static SatToken real_value(double v) {
    SatToken t;
    t.kind = SatTokenKind::Float;
    t.v_.real = v;
    return t;
  }
  static SatToken position_value(const std::array<double, 3>& p) {
    SatToken t;
    t.kind = SatTokenKind::Position;
    for (std::size_t i = 0; i < 3; ++i) t.v_.position[i] = p[i];
    return t;
  }
  static SatToken terminator() {
    SatToken t;
    t.kind = SatTokenKind::Terminator;
    return t;
  }

  // Word, CountedString, EnumWord (empty for the other kinds).
  [[nodiscard]] std::string_view text() const { return has_bytes() ? bytes() : std::string_view{}; }
  // RawSab.
  [[nodiscard]] std::span<const std::uint8_t> sab_payload() const {
    if (kind != SatTokenKind::RawSab) return {};
    const std::string_view b = bytes();
    return {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()};
  }
  // Integer; Pointer keeps its record number here too.
  [[nodiscard]] std::int64_t integer() const {
    return kind == SatTokenKind::Integer || kind == SatTokenKind::Pointer ? v_.integer : 0;
  }
  void set_integer(std::int64_t v) {
    if (kind == SatTokenKind::Integer || kind == SatTokenKind::Pointer) v_.integer = v;
  }
  // Float.
  [[nodiscard]] double real() const { return kind == SatTokenKind::Float ? v_.real : 0.0; }
  // Position.
  [[nodiscard]] std::array<double, 3> position() const {
    if (kind != SatTokenKind::Position) return {};
    return {v_.position[0], v_.position[1], v_.position[2]};
  }

  // Integral numbers only: reals must be whole and within 64 bits; SAB numbers at their exact size.
  [[nodiscard]] std::optional<std::int64_t> as_integer() const;
  [[nodiscard]] std::optional<double> as_float() const;
  // The text of a string-carrying SAB token (tags 7, 8, 9, 13, 14, 18) when it is UTF-8.
  [[nodiscard]] std::optional<std::string_view> sab_payload_text() const;
  // Words, enumeration words and SAB texts; "{" and "}" for SAB subtype braces.
  [[nodiscard]] std::optional<std::string_view> text_value() const;
  // Two or three little-endian doubles of a SAB vector token (tags 19, 20 with 24 bytes, 22 with 16).
  [[nodiscard]] std::size_t sab_vector(std::array<double, 3>& out) const;
  [[nodiscard]] std::string display() const;

  friend bool operator==(const SatToken& a, const SatToken& b);

 private:
  static constexpr std::size_t kInline = 24;
  // Marks bytes kept in a block that starts with their count.
  static constexpr std::uint32_t kOnHeap = 0xFFFFFFFFu;

  [[nodiscard]] bool has_bytes() const {
    return kind == SatTokenKind::Word || kind == SatTokenKind::EnumWord || kind == SatTokenKind::CountedString ||
           kind == SatTokenKind::RawSab;
  }
  [[nodiscard]] std::string_view bytes() const {
    if (size_ != kOnHeap) return {v_.bytes, size_};
    std::size_t n = 0;
    std::memcpy(&n, v_.heap, sizeof n);
    return {v_.heap + sizeof n, n};
  }
  void store(const char* p, std::size_t n) {
    if (n <= kInline) {
      if (n != 0) std::memcpy(v_.bytes, p, n);
      size_ = static_cast<std::uint32_t>(n);
      return;
    }
    v_.heap = new char[sizeof n + n];
    std::memcpy(v_.heap, &n, sizeof n);
    std::memcpy(v_.heap + sizeof n, p, n);
    size_ = kOnHeap;
  }
  void release() {
    if (size_ == kOnHeap) delete[] v_.heap;
    size_ = 0;
  }
  void copy_from(const SatToken& o) {
    kind = o.kind;
    sab_tag = o.sab_tag;
    if (o.size_ == kOnHeap) {
      const std::string_view b = o.bytes();
      store(b.data(), b.size());
    } else {
      size_ = o.size_;
      v_ = o.v_;
    }
  }
  static SatToken with_text(SatTokenKind k, std::string_view text) {
    SatToken t;
    t.kind = k;
    t.store(text.data(), text.size());
    return t;
  }

  // Inline byte count, or kOnHeap.
  std::uint32_t size_ = 0;
  union Value {
    std::int64_t integer;
    double real;
    double position[3];
    char bytes[kInline];
    char* heap;
  } v_{.integer = 0};
};
static_assert(sizeof(SatToken) <= 32, "a token costs at most 32 bytes: models hold one per byte");

// The last non-empty "-" component of a type name (plane-surface gives surface).
std::string_view base_type_name(std::string_view entity_type);
// body, lump, shell, subshell, face, loop, coedge, edge, vertex, wire, point, curve, pcurve,
// surface and transform.
bool is_topology_base_name(std::string_view base);
// True, False, or a token reading in, out, single, double, forward or reversed.
bool is_logical_token(const SatToken& t);
std::optional<std::size_t> find_logical_token(const std::vector<SatToken>& tokens);

// The shortest digits that read back to the same double, never with an exponent.
std::string shortest_plain(double v);
void append_shortest_plain(std::string& out, double v);

struct SatHeader {
  std::uint32_t major_version = 7;
  std::uint32_t minor_version = 0;
  std::uint32_t point_version = 0;
  std::uint64_t record_count = 0;
  std::uint64_t body_count = 0;
  bool has_history = false;
  std::string product_id = "drevanto";
  std::string acis_version = "ACIS 7.0";
  std::string date = "Thu Jan 01 00:00:00 2023";
  double unit_scale = 10.0;
  double resabs = 1e-6;
  std::optional<double> resnor = 1e-10;
  friend bool operator==(const SatHeader&, const SatHeader&) = default;
};

struct SatRecord {
  std::string entity_type;
  std::vector<SatToken> tokens;
  // The SAB name before its first "-", when the name has one.
  std::optional<std::string> type_prefix;
  // The record as SAT text, kept for reference only.
  std::optional<std::string> source_text;
  std::int32_t index = 0;
  SatPointer attribute = kNoSatPointer;
  std::int32_t history = -1;
  friend bool operator==(const SatRecord&, const SatRecord&) = default;
};

// Rotation rows, translation and scale of a body's placement.
struct SatPlacement {
  std::array<double, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 3> translation{};
  double scale = 1.0;
};

struct SatDocument {
  SatHeader header;
  std::vector<SatRecord> records;

  // Pointer values name record positions throughout (the readers number records by position).
  [[nodiscard]] SatPlacement placement() const;
  void set_placement(const std::array<double, 9>& matrix, const std::array<double, 3>& translation, double scale);
  // Keeps topology, geometry and transform records, renumbered.
  void strip_for_sab();
  // An ACIS 7 copy with the record tails that layout needs and bodies first; none when nothing
  // would change.
  [[nodiscard]] std::optional<SatDocument> completed_for_restore() const;
  void bodies_first();
  friend bool operator==(const SatDocument&, const SatDocument&) = default;
};

// What completed_for_restore would change, worked out without copying the document: writers
// walk the records through it, so a model of megabytes is never held twice.
struct SatRestoreOrder {
  explicit SatRestoreOrder(const SatDocument& doc);
  // The record written at position k.
  [[nodiscard]] std::size_t at(std::size_t k) const { return order.empty() ? k : order[k]; }
  // The number a record number is written as.
  [[nodiscard]] std::int64_t pointer(std::int64_t p) const {
    if (to.empty() || p < 0 || static_cast<std::uint64_t>(p) >= to.size()) return p;
    return to[static_cast<std::size_t>(p)];
  }
  // The tokens written after the record's own; empty for most records.
  [[nodiscard]] std::vector<SatToken> tail(const SatRecord& r) const;

  // Empty: the document's order and numbers.
  std::vector<std::size_t> order;
  std::vector<std::int32_t> to;
  std::uint64_t body_count = 0;
  bool tails = false;
};

}  // namespace drevanto::entities::acis
