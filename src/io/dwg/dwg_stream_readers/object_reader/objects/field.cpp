/*
 * Decodes the bodies of the FIELD and FIELDLIST objects from the merged reader into the model's
 * objects. Values are read strictly in stored order, since one read out of turn would shift what
 * follows it. A FIELD gives the counts of its two handle lists early but the handles themselves at
 * the end, so the checked counts wait in locals until then. Both readers share one handle loop.
 */
#include "io/dwg/dwg_stream_readers/object_reader/objects/field.hpp"

#include "io/dwg/dwg_stream_readers/object_reader/entities/table_bodies.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/list_count.hpp"

namespace drevanto::io::dwg {

namespace {

// A fault stops the loop before the next read, so out can end up shorter than count.
void read_field_handles(DwgMergedReader& r, std::int64_t count, std::vector<Handle>& out) {
  reserve_list(r, out, count);
  for (std::int64_t i = 0; i < count && !r.any_error(); ++i) out.push_back(fields::h(r));
}

}  // namespace

objects::Field read_field_object(DwgMergedReader& r, DwgVersion family) {
  using namespace fields;
  objects::Field f;
  f.evaluator_id = t(r);
  f.field_code = t(r);
  // Both handle lists come last; their counts are checked against the handle stream now.
  const std::int64_t child_count = validate_list_count(r, bl(r), {.handle = least::kH});
  const std::int64_t object_count = validate_list_count(r, bl(r), {.handle = least::kH});
  if (family <= DwgVersion::AC18) f.format = t(r);
  f.evaluation_option_flags = bl(r);
  f.filing_option_flags = bl(r);
  f.field_state_flags = bl(r);
  f.evaluation_status_flags = bl(r);
  f.evaluation_error_code = bl(r);
  f.evaluation_error_message = t(r);
  // True for exactly the families that skipped the format string above; the main value and the
  // data_set values share it.
  const bool keep_general = family > DwgVersion::AC18;
  f.value = read_field_value(r, family, keep_general);
  f.value_string = t(r);
  f.value_string_length = bl(r);
  // An entry is assumed to need at least one bit long and one text, so the count must fit both
  // streams.
  const std::int64_t values = validate_list_count(r, bl(r), {.main = least::kBL, .text = least::kT});
  reserve_list(r, f.data_set, values);
  for (std::int64_t i = 0; i < values && !r.any_error(); ++i) {
    objects::FieldChildValue v;
    v.key = t(r);
    v.value = read_field_value(r, family, keep_general);
    f.data_set.push_back(std::move(v));
  }
  read_field_handles(r, child_count, f.child_fields);
  read_field_handles(r, object_count, f.object_handles);
  return f;
}

objects::FieldList read_field_list(DwgMergedReader& r) {
  objects::FieldList l;
  const std::int64_t count = validate_list_count(r, fields::bl(r), {.handle = fields::least::kH});
  l.flag = fields::b(r);
  read_field_handles(r, count, l.fields);
  return l;
}

}  // namespace drevanto::io::dwg
