// The sun light and the sun-study settings.
#include <cstdint>
#include <string>

#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/objects/class_object.hpp"

namespace drevanto::io::dwg {
namespace {

namespace f = fields;

// The list count, or nothing when the list is over the cap (the reader then holds an error).
std::optional<std::int64_t> capped_count(DwgMergedReader& r, ItemBits least, std::string_view what) {
  const std::int32_t stored = f::bl(r);
  const std::int64_t n = f::list_count(r, stored, least);
  // A count equal to the cap still passes. An empty list returns an optional holding 0, which the
  // callers' presence test accepts, so only a list over the cap ends their reading.
  if (n <= objects::SunStudy::kMaxListItems) return n;
  r.main().record_error("SUNSTUDY " + std::string(what) + " count " + std::to_string(n) + " exceeds " +
                        std::to_string(objects::SunStudy::kMaxListItems));
  return std::nullopt;
}

}  // namespace

objects::Sun read_sun(DwgMergedReader& r) {
  objects::Sun s;
  s.class_version = f::bl(r);
  s.is_on = f::b(r);
  s.color = f::cmc(r);
  s.intensity = f::bd(r);
  s.has_shadow = f::b(r);
  s.julian_day = f::bl(r);
  s.time = f::bl(r);
  s.daylight_saving = f::b(r);
  s.shadow_type = static_cast<std::uint32_t>(f::bl(r));
  // The cast keeps the 16 bits and drops the sign: a value read as -32768 becomes 32768.
  s.shadow_map_size = static_cast<std::uint16_t>(f::bs(r));
  s.shadow_softness = f::rc(r);
  return s;
}

// Reads the study in stored order. If either list is over the cap, it returns at once with the
// fields read so far and defaults for the rest, because the position after an unread list is not
// known.
objects::SunStudy read_sun_study(DwgMergedReader& r) {
  objects::SunStudy s;
  s.class_version = f::bl(r);
  s.setup_name = f::t(r);
  s.description = f::t(r);
  s.output_type = static_cast<std::uint32_t>(f::bl(r));
  // The sheet set fields are in the record only for output type 0; for other types the next bit is
  // already the calendar flag.
  if (s.output_type == 0) {
    s.use_subset = f::b(r);
    s.sheet_set_name = f::t(r);
    s.sheet_subset_name = f::t(r);
  }
  s.select_dates_from_calendar = f::b(r);
  const auto dates = capped_count(r, {.main = 2 * f::least::kBL}, "date");
  if (!dates) return s;
  s.dates.reserve(static_cast<std::size_t>(*dates));
  for (std::int64_t i = 0; i < *dates; ++i) {
    objects::SunStudyDate d;
    d.julian_day = f::bl(r);
    d.milliseconds = f::bl(r);
    s.dates.push_back(d);
  }
  s.select_range_of_dates = f::b(r);
  // The two times and the interval are stored only when the range flag is set.
  if (s.select_range_of_dates) {
    s.start_time = f::bl(r);
    s.end_time = f::bl(r);
    s.interval = f::bl(r);
  }
  const auto hours = capped_count(r, {.main = f::least::kB}, "hour");
  if (!hours) return s;
  s.hours.reserve(static_cast<std::size_t>(*hours));
  // Each hour entry is a single bit, hence the least item size of one B above.
  for (std::int64_t i = 0; i < *hours; ++i) s.hours.push_back(f::b(r));
  s.shade_plot_type = static_cast<std::uint32_t>(f::bl(r));
  s.views_per_page = static_cast<std::uint32_t>(f::bl(r));
  s.rows = static_cast<std::uint32_t>(f::bl(r));
  s.columns = static_cast<std::uint32_t>(f::bl(r));
  s.spacing = f::bd(r);
  s.lock_viewports = f::b(r);
  s.label_viewports = f::b(r);
  s.page_setup_wizard = f::h(r);
  s.view = f::h(r);
  s.visual_style = f::h(r);
  s.text_style = f::h(r);
  return s;
}

}  // namespace drevanto::io::dwg
