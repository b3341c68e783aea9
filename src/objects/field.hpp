#pragma once
// FIELD and FIELDLIST: a text field's definition with its cached value, and a drawing's list of fields.
#include <cstdint>
#include <string>
#include <vector>

#include "entities/table.hpp"
#include "objects/object.hpp"
#include "types/handle.hpp"
#include "xdata/extended_data.hpp"

namespace drevanto::objects {

// One cached named value of a field.
struct FieldChildValue {
  std::string key;  // 6
  entities::FieldValue value;
};

struct Field final : ObjectKind<Field, ObjectType::Field> {
  std::string evaluator_id;                  // 1
  std::string field_code;                    // 2
  std::string format;                        // 4, below release 2007
  std::vector<Handle> child_fields;          // 360, hard-owned
  std::vector<Handle> object_handles;        // 331
  std::int32_t evaluation_option_flags = 0;  // 91
  std::int32_t filing_option_flags = 0;      // 92
  std::int32_t field_state_flags = 0;        // 94
  std::int32_t evaluation_status_flags = 0;  // 95
  std::int32_t evaluation_error_code = 0;    // 96
  std::string evaluation_error_message;      // 300
  std::vector<FieldChildValue> data_set;     // 93 entries
  entities::FieldValue value;
  std::string value_string;                  // 301
  std::int32_t value_string_length = 0;      // 98, as stored
  // The field's own extended data, written at the end of its record.
  xdata::ExtendedData xdata;
};

struct FieldList final : ObjectKind<FieldList, ObjectType::FieldList> {
  bool flag = false;           // 290
  std::vector<Handle> fields;  // 330
};

}  // namespace drevanto::objects
