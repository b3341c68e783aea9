/*
 * Holds a property-set stream as plain values: a stream has sets, a set has properties, and a
 * property pairs an id with one value of a variant. All the types compare with ==, and conversion
 * from and to bytes starts at the stream. Several kinds wrap a plain number or byte array, so that
 * the variant itself records which type code the value is written under.
 */
#pragma once
// Property-set streams (summary information and the like). Text values keep the bytes they were
// read from, so an unchanged text is written back exactly.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "compound_file/binary_record.hpp"

namespace drevanto::compound_file {

using Clsid = std::array<std::uint8_t, 16>;

// Needed because PropertyVector holds a vector of the very type whose variant contains it;
// std::vector accepts an element type that is still incomplete here.
struct CompoundPropertyValue;

struct PropertyNull {
  friend bool operator==(const PropertyNull&, const PropertyNull&) = default;
};
// Kept as its four bytes, so equality is by bit pattern: a NaN equals itself, and 0.0 differs from
// -0.0.
struct PropertyF32 {
  std::array<std::uint8_t, 4> bytes{};
  friend bool operator==(const PropertyF32&, const PropertyF32&) = default;
};
// Edits go to `text` or `code_page`. The encoder compares them with the decoded copies, so those
// must be left alone for a change to be written.
struct CodePageString {
  std::string text;
  std::string decoded_text;
  std::vector<BinaryRecord> raw_records;
  std::uint16_t code_page = 1252;
  std::uint16_t decoded_code_page = 1252;
  friend bool operator==(const CodePageString&, const CodePageString&) = default;
};
struct UnicodeString {
  std::string text;
  friend bool operator==(const UnicodeString&, const UnicodeString&) = default;
};
struct FileTime {
  std::uint64_t value = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};
struct PropertyClsid {
  Clsid value{};
  friend bool operator==(const PropertyClsid&, const PropertyClsid&) = default;
};
struct Blob {
  std::vector<BinaryRecord> records;
  friend bool operator==(const Blob&, const Blob&) = default;
};
struct ClipboardData {
  // The data after the format field, which is held apart.
  std::vector<BinaryRecord> records;
  std::int32_t format = 0;
  friend bool operator==(const ClipboardData&, const ClipboardData&) = default;
};
struct CompoundDictionaryEntry {
  std::uint32_t id = 0;
  std::string name;
  friend bool operator==(const CompoundDictionaryEntry&, const CompoundDictionaryEntry&) = default;
};
struct NameDictionary {
  std::vector<CompoundDictionaryEntry> entries;
  friend bool operator==(const NameDictionary&, const NameDictionary&) = default;
};
struct PropertyVector {
  std::vector<CompoundPropertyValue> values;
  // The type code without the vector flag; it is written even when there are no values.
  std::uint16_t element_type = 0;
  // Defined further down, since comparing the elements needs the complete CompoundPropertyValue.
  friend bool operator==(const PropertyVector&, const PropertyVector&);
};
// Bytes of a type with no kind of its own, or of a number cut short, written back under `type`.
struct PropertyUnknown {
  std::uint32_t type = 0;
  std::vector<BinaryRecord> records;
  friend bool operator==(const PropertyUnknown&, const PropertyUnknown&) = default;
};

// The twenty kinds, in their fixed order: Empty, Null, I16, I32, I64, U16, U32, U64, F32, F64,
// Bool, CodePageString, UnicodeString, FileTime, Clsid, Blob, ClipboardData, NameDictionary,
// Vector, Unknown.
struct CompoundPropertyValue {
  std::variant<std::monostate, PropertyNull, std::int16_t, std::int32_t, std::int64_t, std::uint16_t, std::uint32_t,
               std::uint64_t, PropertyF32, double, bool, CodePageString, UnicodeString, FileTime, PropertyClsid, Blob,
               ClipboardData, NameDictionary, PropertyVector, PropertyUnknown>
      value;
  friend bool operator==(const CompoundPropertyValue&, const CompoundPropertyValue&) = default;
};

inline bool operator==(const PropertyVector& a, const PropertyVector& b) {
  return a.element_type == b.element_type && a.values == b.values;
}

struct CompoundProperty {
  std::uint32_t id = 0;
  CompoundPropertyValue value;
  friend bool operator==(const CompoundProperty&, const CompoundProperty&) = default;
};

struct CompoundPropertySet {
  Clsid fmtid{};
  std::vector<CompoundProperty> properties;  // by id
  friend bool operator==(const CompoundPropertySet&, const CompoundPropertySet&) = default;
};

struct CompoundPropertySetStream {
  std::vector<CompoundPropertySet> property_sets;
  Clsid clsid{};
  std::uint32_t system_identifier = 0;
  std::uint16_t version = 0;

  // Nothing when the stream is not a well-formed property-set stream.
  static std::optional<CompoundPropertySetStream> decode(std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> encode() const;

  friend bool operator==(const CompoundPropertySetStream&, const CompoundPropertySetStream&) = default;
};

}  // namespace drevanto::compound_file
