#pragma once
// The sun light of a viewport and the settings of a sun-study sheet set.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "types/color.hpp"
#include "types/handle.hpp"

namespace drevanto::objects {

struct Sun {
  static constexpr std::string_view kDxfName = "SUN";
  std::int32_t class_version = 0;
  bool is_on = false;
  Color color;
  double intensity = 0.0;
  bool has_shadow = false;
  std::int32_t julian_day = 0;
  std::int32_t time = 0;  // milliseconds past midnight
  bool daylight_saving = false;
  std::uint32_t shadow_type = 0;
  std::uint16_t shadow_map_size = 0;
  std::uint8_t shadow_softness = 0;
  friend bool operator==(const Sun&, const Sun&) = default;
};

struct SunStudyDate {
  std::int32_t julian_day = 0;
  std::int32_t milliseconds = 0;
  friend bool operator==(const SunStudyDate&, const SunStudyDate&) = default;
};

struct SunStudy {
  static constexpr std::string_view kDxfName = "SUNSTUDY";
  // Lists longer than this are not read: the record is not taken (see the reader).
  static constexpr std::int64_t kMaxListItems = 10000;
  std::int32_t class_version = 0;
  std::string setup_name;
  std::string description;
  std::uint32_t output_type = 0;  // 0: output to a sheet set
  bool use_subset = false;
  std::string sheet_set_name;
  std::string sheet_subset_name;
  bool select_dates_from_calendar = false;
  std::vector<SunStudyDate> dates;
  bool select_range_of_dates = false;
  std::int32_t start_time = 0;
  std::int32_t end_time = 0;
  std::int32_t interval = 0;
  std::vector<bool> hours;
  std::uint32_t shade_plot_type = 0;
  std::uint32_t views_per_page = 0;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  double spacing = 0.0;
  bool lock_viewports = false;
  bool label_viewports = false;
  Handle page_setup_wizard = 0;
  Handle view = 0;
  Handle visual_style = 0;
  Handle text_style = 0;
  friend bool operator==(const SunStudy&, const SunStudy&) = default;
};

}  // namespace drevanto::objects
