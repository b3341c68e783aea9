/*
 * Reads a dimension style record in one of two field orders, chosen by release, into one common
 * structure. Name and entry flags come before the variables, a trailing bit and the handles after
 * them. Fields that the chosen order lacks keep the defaults of the structure. The pointer lists
 * in the loops spell out the stream order, so they must not be sorted or regrouped.
 */
#include "io/dwg/dwg_stream_readers/object_reader/fields.hpp"
#include "io/dwg/dwg_stream_readers/object_reader/tables/table_records.hpp"

namespace drevanto::io::dwg {

namespace {

// The order up to AC12. Several integers are single bytes here and BS values in the later order,
// though both land in the same 16-bit fields.
void read_r13_order(DwgMergedReader& r, DimStyleBody& d) {
  using namespace fields;
  for (bool* f : {&d.dimtol, &d.dimlim, &d.dimtih, &d.dimtoh, &d.dimse1, &d.dimse2, &d.dimalt, &d.dimtofl,
                  &d.dimsah, &d.dimtix, &d.dimsoxd})
    *f = b(r);
  d.dimaltd = rc(r);
  d.dimzin = rc(r);
  d.dimsd1 = b(r);
  d.dimsd2 = b(r);
  d.dimtolj = rc(r);
  d.dimjust = rc(r);
  d.dimfit = rc(r);
  d.dimupt = b(r);
  d.dimtzin = rc(r);
  d.dimaltz = rc(r);
  d.dimalttz = rc(r);
  d.dimtad = rc(r);
  for (std::int16_t* f : {&d.dimunit, &d.dimaunit, &d.dimdec, &d.dimtdec, &d.dimaltu, &d.dimalttd}) *f = bs(r);
  for (double* f : {&d.dimscale, &d.dimasz, &d.dimexo, &d.dimdli, &d.dimexe, &d.dimrnd, &d.dimdle, &d.dimtp, &d.dimtm,
                    &d.dimtxt, &d.dimcen, &d.dimtsz, &d.dimaltf, &d.dimlfac, &d.dimtvp, &d.dimtfac, &d.dimgap})
    *f = bd(r);
  // Arrow blocks are stored by name in this order; from AC15 on they come as handles at the end of
  // the record.
  for (std::string* f : {&d.dimpost, &d.dimapost, &d.dimblk, &d.dimblk1, &d.dimblk2}) *f = t(r);
  for (Color* f : {&d.dimclrd, &d.dimclre, &d.dimclrt}) *f = cmc(r);
}

// The order after AC12. Fields added by later releases sit in the middle of it, so each version
// test must stay at its place for the following reads to line up.
void read_r2000_order(DwgMergedReader& r, DwgVersion version, DimStyleBody& d) {
  using namespace fields;
  const bool r2007_plus = version >= DwgVersion::AC21;
  d.dimpost = t(r);
  d.dimapost = t(r);
  for (double* f : {&d.dimscale, &d.dimasz, &d.dimexo, &d.dimdli, &d.dimexe, &d.dimrnd, &d.dimdle, &d.dimtp, &d.dimtm})
    *f = bd(r);
  if (r2007_plus) {
    d.dimfxl = bd(r);
    d.dimjogang = bd(r);
    d.dimtfill = bs(r);
    d.dimtfillclr = cmc(r);
  }
  for (bool* f : {&d.dimtol, &d.dimlim, &d.dimtih, &d.dimtoh, &d.dimse1, &d.dimse2}) *f = b(r);
  d.dimtad = bs(r);
  d.dimzin = bs(r);
  d.dimazin = bs(r);
  if (r2007_plus) d.dimarcsym = bs(r);
  for (double* f : {&d.dimtxt, &d.dimcen, &d.dimtsz, &d.dimaltf, &d.dimlfac, &d.dimtvp, &d.dimtfac, &d.dimgap,
                    &d.dimaltrnd})
    *f = bd(r);
  d.dimalt = b(r);
  d.dimaltd = bs(r);
  for (bool* f : {&d.dimtofl, &d.dimsah, &d.dimtix, &d.dimsoxd}) *f = b(r);
  for (Color* f : {&d.dimclrd, &d.dimclre, &d.dimclrt}) *f = cmc(r);
  for (std::int16_t* f : {&d.dimadec, &d.dimdec, &d.dimtdec, &d.dimaltu, &d.dimalttd, &d.dimaunit, &d.dimfrac,
                          &d.dimlunit, &d.dimdsep, &d.dimtmove, &d.dimjust})
    *f = bs(r);
  d.dimsd1 = b(r);
  d.dimsd2 = b(r);
  for (std::int16_t* f : {&d.dimtolj, &d.dimtzin, &d.dimaltz, &d.dimalttz}) *f = bs(r);
  d.dimupt = b(r);
  d.dimatfit = bs(r);
  if (r2007_plus) d.dimfxlon = b(r);
  // This group comes before the two line weights, so it cannot simply be moved to the end.
  if (version >= DwgVersion::AC24) {
    d.dimtxtdirection = b(r);
    d.dimaltmzf = bd(r);
    d.dimaltmzs = t(r);
    d.dimmzf = bd(r);
    d.dimmzs = t(r);
  }
  d.dimlwd = bs(r);
  d.dimlwe = bs(r);
}

}  // namespace

DimStyleBody read_dimstyle(DwgMergedReader& r, DwgVersion version) {
  using namespace fields;
  DimStyleBody d;
  d.name = t(r);
  d.flags = read_table_entry_flags(r, version);
  if (version <= DwgVersion::AC12) {
    read_r13_order(r, d);
  } else {
    read_r2000_order(r, version, d);
  }
  (void)b(r);  // trailing bit of every release
  d.xref_block_handle = h(r);
  d.text_style_handle = h(r);
  // The optional handles stay unset in older releases, which differs from a stored null handle.
  if (version >= DwgVersion::AC15) {
    d.leader_block_handle = h(r);
    d.block_handle = h(r);
    d.block1_handle = h(r);
    d.block2_handle = h(r);
  }
  if (version >= DwgVersion::AC21) {
    d.linetype_handle = h(r);
    d.ext_line1_linetype_handle = h(r);
    d.ext_line2_linetype_handle = h(r);
  }
  return d;
}

}  // namespace drevanto::io::dwg
