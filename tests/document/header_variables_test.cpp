/*
 * Pins the values a default-constructed HeaderVariables carries. One const object is read into
 * tables grouped by value type (text, real, integer, flag), each checked by its own loop, and
 * vectors, colours and handles are compared directly after them. A row carries the variable's name
 * for the failure message, so a changed default is reported by name.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/header_variables.hpp"

namespace drevanto::document::DREVANTO_TEST_FILE_ID {
namespace {

TEST(HeaderVariablesTest, Defaults) {
  const HeaderVariables h;
  // got is a reference into h, so h must outlive the table; being a std::string, it is compared
  // with want by content and not by address.
  struct Text {
    const char* var;
    const std::string& got;
    const char* want;
  } texts[] = {
      {"$CLAYER", h.clayer, "0"},          {"$CELTYPE", h.celtype, "ByLayer"},
      {"$TEXTSTYLE", h.textstyle, "Standard"}, {"$DIMSTYLE", h.dimstyle, "Standard"},
      {"$CMLSTYLE", h.cmlstyle, "Standard"},   {"$CTABLESTYLE", h.ctablestyle, "Standard"},
      {"$CMLEADERSTYLE", h.cmleaderstyle, "Standard"}, {"$DWGCODEPAGE", h.dwgcodepage, "ANSI_1252"},
      {"$CANNOSCALE", h.cannoscale, "1:1"},    {"$MENU", h.menu, ""},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.var);
    EXPECT_EQ(t.got, t.want);
  }
  // Reals are compared exactly, not within a tolerance, so a literal has to be the same double as
  // the default: $LOFTANG1 needs the full digits of pi/2, and 1.5708 would fail.
  struct Real {
    const char* var;
    double got;
    double want;
  } reals[] = {
      {"$LTSCALE", h.ltscale, 1.0},         {"$TEXTSIZE", h.textsize, 2.5},
      {"$TRACEWID", h.tracewid, 0.05},      {"$FACETRES", h.facetres, 0.5},
      {"$LOFTANG1", h.loftang1, 1.5707963267948966}, {"$LATITUDE", h.latitude, 37.795},
      {"$LONGITUDE", h.longitude, -122.394}, {"$DIMEXO", h.dimexo, 0.0625},
      {"$DIMDLI", h.dimdli, 0.38},          {"$DIMGAP", h.dimgap, 0.09},
      {"$DIMALTF", h.dimaltf, 25.4},        {"$LENSLENGTH", h.lenslength, 50.0},
      {"$CANNOSCALEVALUE", h.cannoscalevalue, 1.0}, {"$PSVPSCALE", h.psvpscale, 0.0},
  };
  for (const auto& r : reals) {
    SCOPED_TRACE(r.var);
    EXPECT_EQ(r.got, r.want);
  }
  // The other members convert to long inside the braces as they are; handseed is an unsigned
  // handle, which brace initialisation would reject as narrowing, hence its static_cast.
  struct Int {
    const char* var;
    long got;
    long want;
  } ints[] = {
      {"$TIMEZONE", h.timezone, -8000}, {"$TREEDEPTH", h.treedepth, 3020}, {"$SORTENTS", h.sortents, 127},
      {"$OBSCOLOR", h.obscolor, 257},   {"$INTERSECTIONCOLOR", h.intersectioncolor, 257},
      {"$CELWEIGHT", h.celweight, -1},  {"$DIMLWD", h.dimlwd, -2}, {"$DIMLWE", h.dimlwe, -2},
      {"$LUNITS", h.lunits, 2},         {"$LUPREC", h.luprec, 4},  {"$SHOWHIST", h.showhist, 1},
      {"$MAXACTVP", h.maxactvp, 64},    {"$SHADEDIF", h.shadedif, 70}, {"$DIMTOLJ", h.dimtolj, 1},
      {"$DIMATFIT", h.dimatfit, 3},     {"$MEASUREMENT", h.measurement, 0},
      {"$HANDSEED", static_cast<long>(h.handseed), 1},
  };
  for (const auto& i : ints) {
    SCOPED_TRACE(i.var);
    EXPECT_EQ(i.got, i.want);
  }
  struct Flag {
    const char* var;
    bool got;
    bool want;
  } flags[] = {
      {"$DISPSILH", h.dispsilh, true}, {"$SOLIDHIST", h.solidhist, false}, {"$DIMTIH", h.dimtih, true},
      {"$DIMTOH", h.dimtoh, true},     {"$DIMSAH", h.dimsah, false},       {"$TILEMODE", h.tilemode, true},
      {"$ORTHOMODE", h.orthomode, false}, {"$PSTYLEMODE", h.pstylemode, true},
  };
  for (const auto& f : flags) {
    SCOPED_TRACE(f.var);
    EXPECT_EQ(f.got, f.want);
  }
  // Extents start inverted, a minimum at +1e20 and a maximum at -1e20, so that the first point
  // folded in with min and max replaces both.
  EXPECT_EQ(h.extmin, (Vector3{1e20, 1e20, 1e20}));
  EXPECT_EQ(h.pextmax, (Vector3{-1e20, -1e20, -1e20}));
  EXPECT_EQ(h.limmax, (Vector2{0.0, 0.0}));
  EXPECT_EQ(h.ucsxdir, (Vector3{1.0, 0.0, 0.0}));
  EXPECT_EQ(h.dimdsep, U'.');
  EXPECT_EQ(h.cecolor, Color::by_layer());
  EXPECT_EQ(h.dimclrd, Color::by_block());
  EXPECT_EQ(h.dimclrt, Color::by_block());
  // Names are set, their handles are not.
  EXPECT_EQ(h.clayer_handle, 0u);
  EXPECT_EQ(h.celtype_handle, 0u);
  EXPECT_EQ(h.dimstyle_handle, 0u);
  EXPECT_EQ(h.model_space_block_record_handle, 0u);
}

}  // namespace
}  // namespace drevanto::document
