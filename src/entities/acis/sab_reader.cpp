/*
 * Decodes SAB bytes into a SatDocument, or only measures how many bytes such data takes up. Both
 * go through one Parser, which walks the header and then record after record with a single read
 * position; without a document it makes the same checks but stores nothing. Each helper checks the
 * bytes left before it reads, and the first failure is kept in err_ and ends the run. After a full
 * read, records of versions before 7 get their placeholders, and then the keyword passes replace
 * booleans and enumeration numbers with words.
 */
#include "entities/acis/sab_reader.hpp"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "entities/acis/parser.hpp"
#include "types/utf8.hpp"

namespace drevanto::entities::acis {

namespace {

constexpr std::string_view kAcisSignature = "ACIS BinaryFile";  // 15 bytes
constexpr std::string_view kAsmSignature = "ASM BinaryFile";    // 14 bytes, one more byte skipped
constexpr std::size_t kHeaderStart = 15;

constexpr std::uint8_t kTagDouble = 6;
// The same value as kTagPointer; place decides. Right after the record name it is the attribute,
// further on an ordinary pointer token. Tag 4 is likewise the history only in front of the tokens.
constexpr std::uint8_t kTagAttribute = 12;
constexpr std::uint8_t kTagHistory = 4;
constexpr std::uint8_t kTagNamePart = 14;
constexpr std::uint8_t kTagNameLast = 13;
constexpr std::uint8_t kTagRecordEnd = 17;
constexpr std::uint8_t kTagFalse = 10;
constexpr std::uint8_t kTagTrue = 11;
constexpr std::uint8_t kTagPointer = 12;

// Size of the length prefix of a length-carrying token, 0 for the others.
constexpr std::size_t length_prefix(std::uint8_t tag) {
  switch (tag) {
    case 7: case 13: case 14: return 1;
    case 8: return 2;
    case 9: case 18: return 4;
    default: return 0;
  }
}

// Payload size of a fixed-size token.
constexpr std::size_t fixed_payload(std::uint8_t tag) {
  // For tags that carry a length the 0 is a placeholder, replaced by prefix plus length in the
  // callers.
  switch (tag) {
    case 2: return 1;
    case 3: return 2;
    case 4: case 5: case 12: case 21: return 4;
    case 6: case 23: return 8;
    case 19: case 20: return 24;
    case 22: return 16;
    default: return 0;  // 10, 11, 15, 16
  }
}

// doc may be null, which means measuring. A document passed in is filled step by step, so after a
// failure it can be half full.
class Parser {
 public:
  Parser(std::span<const std::uint8_t> d, SatDocument* doc) : d_(d), doc_(doc) {}

  // Returns the number of bytes used: the position right after the terminator, so that data behind
  // it is left to the caller, or the whole size if the input ends after a complete record without
  // one.
  std::expected<std::size_t, SabError> run() {
    if (!signature_ok()) return fail(SabErrorKind::Signature, 0, 0);
    pos_ = kHeaderStart;
    std::uint32_t version = 0, records = 0, bodies = 0, flags = 0;
    if (!u32(version) || !u32(records) || !u32(bodies) || !u32(flags)) return err_;
    std::string product, acis_version, date;
    if (!tagged_text(product) || !tagged_text(acis_version) || !tagged_text(date)) return err_;
    double unit_scale = 0.0, resabs = 0.0;
    if (!header_number(unit_scale) || !header_number(resabs)) return err_;
    std::optional<double> resnor;
    // The third number is optional and known by its tag alone; a record name can't be mistaken for
    // it, since names start with 13 or 14.
    if (have(1) && d_[pos_] == kTagDouble) {
      double v = 0.0;
      if (!header_number(v)) return err_;
      resnor = v;
    }
    if (doc_) {
      SatHeader& h = doc_->header;
      // The version is one number, for example 712 for major 7, minor 1, point 2.
      h.major_version = version / 100;
      h.minor_version = (version % 100) / 10;
      h.point_version = version % 10;
      h.record_count = records;
      h.body_count = bodies;
      h.has_history = (flags & 1u) != 0;
      h.product_id = std::move(product);
      h.acis_version = std::move(acis_version);
      h.date = std::move(date);
      h.unit_scale = unit_scale;
      h.resabs = resabs;
      h.resnor = resnor;
    }
    while (pos_ < d_.size()) {
      const std::uint8_t tag = d_[pos_];
      if (tag != kTagNameLast && tag != kTagNamePart) return fail(SabErrorKind::UnexpectedTag, tag, pos_);
      bool terminator = false;
      if (!record(terminator)) return err_;
      if (terminator) return pos_;
    }
    return d_.size();
  }

 private:
  bool signature_ok() const {
    const auto starts = [&](std::string_view s) {
      return d_.size() >= s.size() && std::memcmp(d_.data(), s.data(), s.size()) == 0;
    };
    return starts(kAcisSignature) || starts(kAsmSignature);
  }

  // Overflow-safe: the position may lie one past a 14-byte ASM signature.
  bool have(std::size_t n) const { return pos_ <= d_.size() && n <= d_.size() - pos_; }

  // Helpers that return bool ignore the result and return false; run then hands out err_, so each
  // failure has to pass through here first.
  std::unexpected<SabError> fail(SabErrorKind kind, std::uint8_t tag, std::size_t position) {
    err_ = std::unexpected(SabError{kind, tag, position});
    return err_;
  }

  // Lowest byte first on any host. Does no bounds check: callers make sure of n bytes at the
  // position, and n is at most 8.
  std::uint64_t le(std::size_t at, std::size_t n) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(d_[at + i]) << (8 * i);
    return v;
  }

  bool u32(std::uint32_t& out) {
    if (!have(4)) {
      fail(SabErrorKind::UnexpectedEnd, 0, pos_);
      return false;
    }
    out = static_cast<std::uint32_t>(le(pos_, 4));
    pos_ += 4;
    return true;
  }

  // The n bytes must be known to exist. A failure is reported at the start of the string, not at
  // the bad byte.
  bool utf8_at(std::size_t at, std::size_t n) {
    const std::string_view s(reinterpret_cast<const char*>(d_.data() + at), n);
    if (utf8::is_valid(s)) return true;
    fail(SabErrorKind::InvalidUtf8, 0, at);
    return false;
  }

  // Reads tag, length and text, with 1 length byte for tag 7, 2 for tag 8 and 4 for tags 9 and 18.
  // Input that ends before the tag is reported as an unexpected tag 0, not as an unexpected end.
  bool tagged_text(std::string& out) {
    if (!have(1)) {
      fail(SabErrorKind::UnexpectedTag, 0, pos_);
      return false;
    }
    const std::uint8_t tag = d_[pos_];
    if (tag != 7 && tag != 8 && tag != 9 && tag != 18) {
      fail(SabErrorKind::UnexpectedTag, tag, pos_);
      return false;
    }
    const std::size_t prefix = length_prefix(tag);
    ++pos_;
    if (!have(prefix)) {
      fail(SabErrorKind::UnexpectedEnd, tag, pos_);
      return false;
    }
    const std::uint64_t len = le(pos_, prefix);
    pos_ += prefix;
    if (!have(len)) {
      fail(SabErrorKind::UnexpectedEnd, tag, pos_);
      return false;
    }
    if (!utf8_at(pos_, len)) return false;
    // When measuring, out stays empty, but the text has been checked all the same.
    if (doc_) out.assign(reinterpret_cast<const char*>(d_.data() + pos_), len);
    pos_ += len;
    return true;
  }

  bool header_number(double& out) {
    if (!have(1)) {
      fail(SabErrorKind::UnexpectedTag, 0, pos_);
      return false;
    }
    if (d_[pos_] != kTagDouble) {
      fail(SabErrorKind::UnexpectedTag, d_[pos_], pos_);
      return false;
    }
    ++pos_;
    if (!have(8)) {
      fail(SabErrorKind::UnexpectedEnd, kTagDouble, pos_);
      return false;
    }
    out = std::bit_cast<double>(le(pos_, 8));
    pos_ += 8;
    return true;
  }

  // Expects the position on a tag the caller has already recognised, and steps over it.
  bool i32_after_tag(std::int32_t& out) {
    ++pos_;
    if (!have(4)) {
      fail(SabErrorKind::UnexpectedEnd, 0, pos_);
      return false;
    }
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(le(pos_, 4)));
    pos_ += 4;
    return true;
  }

  // The tokens of the record at the position, counted without storing them, so that the list is
  // reserved once: each takes at least its tag byte, so the count never exceeds the bytes left.
  std::size_t token_count() const {
    // Must step through tokens just as record does. Damage merely stops the count here; record
    // meets it again and reports it.
    std::size_t n = 0;
    for (std::size_t at = pos_; at < d_.size(); ++n) {
      const std::uint8_t tag = d_[at];
      if (tag == kTagRecordEnd || tag < 2 || tag > 23) break;
      ++at;
      std::uint64_t size = fixed_payload(tag);
      if (const std::size_t prefix = length_prefix(tag); prefix != 0) {
        // Compares with the bytes left instead of adding to at, so a huge length can't wrap
        // around.
        if (prefix > d_.size() - at) break;
        size = prefix + le(at, prefix);
      }
      if (size > d_.size() - at) break;
      at += static_cast<std::size_t>(size);
    }
    return n;
  }

  // Reads one record from its name to its end tag and appends it to the document, if there is one.
  // For an end marker it sets terminator and stores nothing.
  bool record(bool& terminator) {
    std::string name;
    // A name comes in parts, tag 14 for each but the last and 13 for the last, joined by dashes:
    // "cone" and "surface" give "cone-surface".
    for (bool first = true;; first = false) {
      if (!have(1)) {
        fail(SabErrorKind::UnexpectedTag, 0, pos_);
        return false;
      }
      const std::uint8_t tag = d_[pos_];
      if (tag != kTagNameLast && tag != kTagNamePart) {
        fail(SabErrorKind::UnexpectedTag, tag, pos_);
        return false;
      }
      ++pos_;
      if (!have(1)) {
        fail(SabErrorKind::UnexpectedEnd, tag, pos_);
        return false;
      }
      const std::size_t len = d_[pos_++];
      if (!have(len)) {
        fail(SabErrorKind::UnexpectedEnd, tag, pos_);
        return false;
      }
      if (!utf8_at(pos_, len)) return false;
      if (!first) name.push_back('-');
      name.append(reinterpret_cast<const char*>(d_.data() + pos_), len);
      pos_ += len;
      if (tag == kTagNameLast) break;
    }
    // Returns before looking for pointers, tokens or an end tag, so the bytes used end with the
    // name itself.
    if (name == "End-of-ACIS-data" || name == "End-of-ASM-data") {
      terminator = true;
      return true;
    }

    SatRecord rec;
    // Both fields may be absent and then keep their defaults. Their order is fixed: a tag 4 in
    // front of a 12 is the history, and the 12 then becomes a token.
    if (have(1) && d_[pos_] == kTagAttribute && !i32_after_tag(rec.attribute)) return false;
    if (have(1) && d_[pos_] == kTagHistory && !i32_after_tag(rec.history)) return false;

    if (doc_) rec.tokens.reserve(token_count());
    // The end of the input also closes a record, so a missing end tag after the last token is no
    // error.
    while (pos_ < d_.size()) {
      const std::size_t at = pos_;
      const std::uint8_t tag = d_[pos_];
      if (tag == kTagRecordEnd) {
        ++pos_;
        break;
      }
      if (tag < 2 || tag > 23) {
        fail(SabErrorKind::UnexpectedTag, tag, at);
        return false;
      }
      ++pos_;
      std::uint64_t size = fixed_payload(tag);
      if (const std::size_t prefix = length_prefix(tag); prefix != 0) {
        if (!have(prefix)) {
          fail(SabErrorKind::UnexpectedEnd, tag, at);
          return false;
        }
        size = prefix + le(pos_, prefix);  // at most 4 + 2^32 - 1: no overflow in 64 bits
      }
      if (!have(size)) {
        fail(SabErrorKind::UnexpectedEnd, tag, at);
        return false;
      }
      if (doc_) {
        if (tag == kTagTrue || tag == kTagFalse) {
          rec.tokens.push_back(SatToken::boolean(tag == kTagTrue));
        } else if (tag == kTagPointer) {
          // The four bytes are taken as signed: FF FF FF FF is -1, a pointer to no record.
          rec.tokens.push_back(SatToken::pointer(static_cast<std::int32_t>(static_cast<std::uint32_t>(le(pos_, 4)))));
        } else {
          // The span leaves out the tag, but for tokens with a length it begins with the length
          // bytes.
          rec.tokens.push_back(SatToken::raw_sab(tag, d_.subspan(pos_, static_cast<std::size_t>(size))));
        }
      }
      pos_ += size;
    }

    if (doc_) {
      // The index is the place in the list, the number that pointers refer to.
      rec.index = static_cast<std::int32_t>(doc_->records.size());
      // Cut at the first dash, "spline" for "spline-surface", and before the name is moved away
      // below.
      if (const std::size_t dash = name.find('-'); dash != std::string::npos) rec.type_prefix = name.substr(0, dash);
      rec.entity_type = std::move(name);
      doc_->records.push_back(std::move(rec));
    }
    return true;
  }

  std::span<const std::uint8_t> d_;
  SatDocument* doc_;
  std::size_t pos_ = 0;
  std::unexpected<SabError> err_{SabError{}};
};

}  // namespace

std::expected<SabReadResult, SabError> SabReader::read_with_consumed(std::span<const std::uint8_t> bytes) {
  SabReadResult out;
  Parser p(bytes, &out.document);
  const auto consumed = p.run();
  // The partly filled document is dropped with out; the caller gets only the error.
  if (!consumed) return std::unexpected(consumed.error());
  out.consumed = *consumed;
  const SatHeader& h = out.document.header;
  // Puts the version together again, so 6.3.0 gives 630 and counts as legacy, while 7.0.0 gives
  // 700 and does not.
  const bool legacy = std::uint64_t{h.major_version} * 100 + h.minor_version * 10 + h.point_version < 700;
  for (SatRecord& r : out.document.records) {
    // Comes before the keyword passes, so that they see old records with the placeholders already
    // in place.
    if (legacy) normalise_legacy_record(r.entity_type, r.tokens);
    apply_sab_keyword_passes(r);
  }
  return out;
}

// Fails on the same input as read_with_consumed does, but builds no records.
std::expected<std::size_t, SabError> SabReader::measure(std::span<const std::uint8_t> bytes) {
  Parser p(bytes, nullptr);
  return p.run();
}

}  // namespace drevanto::entities::acis
