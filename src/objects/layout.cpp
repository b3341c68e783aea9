/*
 * Fills in fresh page setups and layouts, whose names go to different fields: a layout's
 * page_setup_name stays empty until set elsewhere.
 */
#include "objects/layout.hpp"

namespace drevanto::objects {

PlotSettings PlotSettings::make(std::string page_setup_name) {
  PlotSettings p;
  p.plot.page_setup_name = std::move(page_setup_name);
  p.plot.plot_type = 4;
  p.plot.shade_plot_resolution_level = 2;
  return p;
}

Layout Layout::make(std::string name) {
  Layout l;
  l.name = std::move(name);
  l.plot.plot_type = 5;
  l.plot.shade_plot_resolution_level = 0;
  return l;
}

}  // namespace drevanto::objects
