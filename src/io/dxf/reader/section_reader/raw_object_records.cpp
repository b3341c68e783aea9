// The object records kept whole rather than field by field: proxies (with the registered-class
// envelope the writer puts in them) and the records of other applications.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/proxy_dxf_form/proxy_dxf_form.hpp"
#include "io/dxf/reader/section_reader/object_readers.hpp"
#include "objects/all.hpp"
#include "objects/registered_class_envelope.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dxf::reader {

namespace {

// The 102 group a pair stands in; the group pairs themselves are never kept.
struct RawGroupState {
  std::string current;
  void take(const DxfCodePair& p) {
    if (p.value.empty() || p.value == "}") current.clear();
    else current = p.value;
  }
  bool outside() const { return current.empty(); }
  bool reactors() const { return current == "{ACAD_REACTORS"; }
  bool xdictionary() const { return current == "{ACAD_XDICTIONARY"; }
};

std::int32_t proxy_word(const DxfCodePair& p, std::int32_t fallback) {
  if (p.is_bool()) return p.boolean ? 1 : 0;
  if (p.is_integer() && p.integer >= INT32_MIN && p.integer <= INT32_MAX) return static_cast<std::int32_t>(p.integer);
  return fallback;
}

std::uint32_t proxy_bit_count(const DxfCodePair& p) {
  if (p.is_integer() && p.integer >= 0) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(p.integer));
  return 0;
}

bool proxy_flag(const DxfCodePair& p) {
  if (p.is_bool()) return p.boolean;
  return p.is_integer() && p.integer >= INT16_MIN && p.integer <= INT16_MAX && p.integer != 0;
}

}  // namespace

std::string_view subclass_marker_for_name(std::string_view name) {
  struct Row {
    std::string_view name, marker;
  };
  static constexpr std::array<Row, 18> kRows{{
      {"WALL", "PtDbWall"},
      {"MCSDBOBJECT", "mcsDbObject"},
      {"NOTEPOSITION", "mcsDbObjectNotePosition"},
      {"SPDSLEVELMARK", "mcsDbObjectLevelMark"},
      {"SPDSRELATIONMARK", "mcsDbObjectRelationMark"},
      {"LSDEFINITION", "AcDbLSDefinition"},
      {"LSPOINTCOMPONENT", "AcDbLSPointComponent"},
      {"LSSYMBOLCOMPONENT", "AcDbLSSymbolComponent"},
      {"LSINTERNALCOMPONENT", "AcDbLSInternalComponent"},
      {"LSCOMPOUNDCOMPONENT", "AcDbLSCompoundComponent"},
      {"LSSTROKEPATTERNCOMPONENT", "AcDbLSStrokePatternComponent"},
      {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection"},
      {"MCDBCONTAINER2", "McDbContainer2"},
      {"XREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject"},
      {"ACAD_PROXY_ENTITY_WRAPPER", "AcDbProxyEntityWrapper"},
      {"ACAD_PROXY_OBJECT_WRAPPER", "AcDbProxyObjectWrapper"},
      {"AEC_REFEDIT_STATUS_TRACKER", "AecDbRefEditStatusTracker"},
  }};
  // Unicode upper-casing, as the entity dispatch does: a dotless i reaches its I.
  const std::string upper = tables::table_key(name);
  for (const Row& r : kRows)
    if (r.name == upper) return r.marker;
  return "AcDbObject";
}

objects::SemanticProperty typed_value_from_pair(std::string_view subclass, const DxfCodePair& p) {
  objects::SemanticProperty out;
  out.subclass = std::string(subclass);
  out.code = p.code;
  const std::int64_t i = p.is_integer() ? p.integer : p.is_bool() ? (p.boolean ? 1 : 0) : 0;
  switch (value_type_of_code(p.code)) {
    case GroupCodeValueType::Bool: out.value = p.is_bool() && p.boolean; break;
    case GroupCodeValueType::Byte: out.value = static_cast<std::uint8_t>(i & 0xFF); break;
    case GroupCodeValueType::Int16: out.value = static_cast<std::int16_t>(p.is_integer() ? i : 0); break;
    case GroupCodeValueType::Int32: out.value = static_cast<std::int32_t>(p.is_integer() ? i : 0); break;
    case GroupCodeValueType::Int64: out.value = static_cast<std::int64_t>(p.is_integer() ? i : 0); break;
    case GroupCodeValueType::Double: out.value = p.is_real() ? p.real : 0.0; break;
    case GroupCodeValueType::Handle: out.value = Handle{parse_handle(p.value)}; break;
    case GroupCodeValueType::BinaryChunk: {
      std::vector<std::uint8_t> bytes;
      append_hex_bytes(bytes, p.value);
      out.value = std::move(bytes);
      break;
    }
    default: out.value = p.value; break;
  }
  return out;
}

ObjectReadResult read_raw_object_record(SectionReader& sr, const ObjectReadInput& in) {
  objects::RegisteredClassObject o;
  o.dxf_name = std::string(in.record_name);
  o.class_name = std::string(subclass_marker_for_name(in.record_name));
  o.dxf_version = static_cast<DxfVersion>(in.dxf_version);
  o.payload = objects::ProxyPayload::from_bytes({}, 0, true);
  // Its pairs are all it holds: it goes back out under its own name.
  o.write_as_proxy = 0;
  // The frame is read pair by pair here, not by the frame reader: the pairs of another
  // application's group are this record's values, kept, where the frame reader passes over them.
  RawGroupState group;
  std::string subclass;
  bool owner_taken = false;
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    switch (p.code) {
      case 5:
        if (o.handle == 0) {
          o.handle = parse_handle(p.value);
          return {};
        }
        break;
      case 100: subclass = p.value; return {};
      case 102: group.take(p); return {};
      case 330:
        if (group.reactors()) {
          o.reactors.push_back(parse_handle(p.value));
          return {};
        }
        if (group.outside() && !owner_taken) {
          o.owner = parse_handle(p.value);
          owner_taken = true;
          return {};
        }
        break;
      case 360:
        if (group.xdictionary()) {
          o.xdictionary_handle = parse_handle(p.value);
          return {};
        }
        break;
      default: break;
    }
    o.properties.push_back(typed_value_from_pair(subclass, p));
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  return boxed_object(std::move(o));
}

// The bit counts one of which follows the data-format flag when the data is written as bits.
bool is_proxy_bit_count(std::int32_t code) {
  return code == 92 || code == 93 || code == 96 || code == 160 || code == 161 || code == 162;
}

ObjectReadResult read_proxy_object(SectionReader& sr, const ObjectReadInput& in) {
  // The frame is read pair by pair here, not by the frame reader: every pair is kept as read for
  // the groups with no DWG form, the reactor group included, and the frame reader takes a group whole.
  objects::ProxyObject o;
  RawGroupState group;
  std::int32_t class_id = 0, format = 0, version = 0, maintenance = 0;
  std::uint32_t entity_bits = 0, object_bits = 0;
  bool owner_taken = false;
  std::vector<std::uint8_t> bytes;
  // The string stream's own run (311); without it the string bits end the one binary run.
  std::optional<std::vector<std::uint8_t>> string_bytes;
  // Data in DXF form follows the flag as its groups, up to the extended data; the record's pairs
  // are kept too, for groups that have no DWG form.
  enum class Data : std::uint8_t { Unknown, AfterFlag, Bits, Groups } data = Data::Unknown;
  std::vector<DxfCodePair> groups;
  std::vector<std::pair<std::int32_t, std::string>> pairs;
  auto reference = [&](const DxfCodePair& p, objects::ReferenceKind kind) {
    o.references.push_back({parse_handle(p.value), kind});
  };
  auto ok = for_each_record_pair(sr, [&](DxfCodePair& p) -> Result<void> {
    if (data == Data::AfterFlag) data = is_proxy_bit_count(p.code) ? Data::Bits : Data::Groups;
    const bool own_head = p.code == 5 || (p.code == 330 && !owner_taken && group.outside());
    if (data == Data::Groups && p.code < 1000) {
      pairs.emplace_back(p.code, p.value);
      groups.push_back(std::move(p));
      return {};
    }
    if (!own_head) pairs.emplace_back(p.code, p.value);
    switch (p.code) {
      case 5:
        if (o.handle == 0) o.handle = parse_handle(p.value);
        break;
      case 70:
        o.original_data_is_dxf = proxy_flag(p);
        if (o.original_data_is_dxf && data == Data::Unknown) data = Data::AfterFlag;
        break;
      case 71: version = proxy_word(p, 0); break;
      case 90: class_id = proxy_word(p, 499); break;
      case 91: o.class_id = proxy_word(p, 499); break;
      case 93:
      case 161: entity_bits = proxy_bit_count(p); break;
      case 95: format = proxy_word(p, 0); break;
      case 96:
      case 162: object_bits = proxy_bit_count(p); break;
      case 97: maintenance = proxy_word(p, 0); break;
      case 102: group.take(p); break;
      case 310: append_hex_bytes(bytes, p.value); break;
      case 311:
        if (!string_bytes) string_bytes.emplace();
        append_hex_bytes(*string_bytes, p.value);
        break;
      case 330:
        if (group.reactors()) {
          o.reactors.push_back(parse_handle(p.value));
        } else if (group.outside()) {
          if (!owner_taken) {
            o.owner = parse_handle(p.value);
            owner_taken = true;
          } else {
            reference(p, objects::ReferenceKind::SoftPointer);
          }
        }
        break;
      case 340:
        if (group.outside()) reference(p, objects::ReferenceKind::HardPointer);
        break;
      case 350:
        if (group.outside()) reference(p, objects::ReferenceKind::SoftOwner);
        break;
      case 360:
        if (group.xdictionary()) o.xdictionary_handle = parse_handle(p.value);
        else if (group.outside()) reference(p, objects::ReferenceKind::HardOwner);
        break;
      default: break;
    }
    return {};
  });
  if (!ok) return Unexpected(ok.error());
  o.item_class_id = class_id;

  ProxyPayloads payloads = split_proxy_payloads(bytes, entity_bits, string_bytes, object_bits);
  o.data = std::move(payloads.data);
  o.string_data = std::move(payloads.strings);
  if (version != 0 || maintenance != 0) {
    format = static_cast<std::int32_t>((static_cast<std::uint32_t>(maintenance) << 16) |
                                       (static_cast<std::uint32_t>(version) & 0xFFFFu));
  } else {
    version = format & 0xFFFF;
    maintenance = format >> 16;
  }
  o.version_word = static_cast<std::uint32_t>(format);
  o.dwg_version = version;
  o.maintenance_version = maintenance;
  if (data == Data::Groups) {
    // Filed as the bits the drawing would hold; groups with no such form keep the record as read.
    if (!dwg::encode_proxy_dxf_form(o, typed_groups(groups))) {
      objects::StoredRecordObject kept;
      kept.dxf_name = "ACAD_PROXY_OBJECT";
      kept.dxf_version = static_cast<DxfVersion>(in.dxf_version);
      kept.handle = o.handle;
      kept.owner = o.owner;
      kept.pairs = std::move(pairs);
      return boxed_object(std::move(kept));
    }
  }

  if (auto envelope = objects::decode_registered_class_envelope(o.data)) {
    objects::RegisteredClassObject r;
    r.handle = o.handle;
    r.owner = o.owner;
    r.reactors = std::move(o.reactors);
    r.xdictionary_handle = o.xdictionary_handle;
    r.references = std::move(o.references);
    r.dxf_name = std::move(envelope->dxf_name);
    r.class_name = std::move(envelope->class_name);
    r.properties = std::move(envelope->properties);
    r.payload = std::move(envelope->payload);
    return boxed_object(std::move(r));
  }
  return boxed_object(std::move(o));
}

}  // namespace drevanto::io::dxf::reader
