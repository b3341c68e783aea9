/*
 * Reads the drawing's header variables from a header section. read_header_section checks the
 * sentinel and size, copies the body into a SectionReader made for the version, lets
 * read_header_fields fill the variables, and only then asks the reader whether a read failed. The
 * body is an untagged run of values whose place depends on all values before it, so a read that is
 * added, dropped or moved shifts everything after it. Values with no field in HeaderVariables are
 * still read and thrown away for that reason.
 */
#include "io/dwg/sections/header_reader.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "io/dwg/dwg_reader/byte_cursor.hpp"
#include "io/dwg/dwg_version/dwg_version.hpp"

namespace drevanto::io::dwg::header_reader {

// Sets up exactly one of two readers: merged_ for AC1021 to AC1032, plain_ for AC1009 to AC1018. A
// version outside both ranges is an error, so a returned reader has one of them filled.
Result<SectionReader> SectionReader::with_encoding(std::vector<std::uint8_t> data, DxfVersion version,
                                                   const TextEncoding& encoding) {
  SectionReader r;
  if (version >= DxfVersion::AC1021 && version <= DxfVersion::AC1032) {
    // Versions after AC1021 all use the AC24 family here.
    const DwgVersion family = version == DxfVersion::AC1021 ? DwgVersion::AC21 : DwgVersion::AC24;
    DwgBitReader main = DwgBitReader::from_bytes(std::move(data), family, version);
    main.set_encoding(encoding);
    r.merged_.emplace(DwgMergedReader::for_section(std::move(main)));
    r.merged_->set_text_encoding(encoding);
    // The bit size is the first value of the body and must be taken before the text and handle
    // setup, which needs it; the fields follow from there.
    const std::int64_t size_bits = r.merged_->main().read_raw_long();
    r.merged_->setup_text_and_handle(size_bits);
    return r;
  }
  if (version >= DxfVersion::AC1009 && version <= DxfVersion::AC1018) {
    const auto family = from_dxf_version(version);
    if (!family) return Unexpected(family.error());
    r.plain_.emplace(DwgBitReader::from_bytes(std::move(data), *family, version));
    r.plain_->set_encoding(encoding);
    return r;
  }
  return Unexpected(DxfError::unsupported_version("Unknown"));
}

namespace {

// Day number plus milliseconds as a fraction of the day.
double read_date(DwgBitReader& m) {
  // Two separate statements fix the order, day first; inside one expression the two reads could
  // run in either order. Day 10 with 43,200,000 ms gives 10.5.
  const std::int32_t day = m.read_bit_long();
  const std::int32_t ms = m.read_bit_long();
  return static_cast<double>(day) + static_cast<double>(ms) / 86'400'000.0;
}

// Turns the five-bit index from the flags into a line weight. Indexes 0 to 23 come from the table
// (5 gives 18), 28 and 29 give -1, 30 gives -2, and 24 to 27 and 31 give -3.
std::int16_t cel_weight(std::uint32_t index) {
  static constexpr std::array<std::int16_t, 24> kWeights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                             53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index < kWeights.size()) return kWeights[index];
  if (index <= 27) return -3;
  if (index == 28 || index == 29) return -1;
  if (index == 30) return -2;
  return -3;
}

}  // namespace

// Fills `h` in stream order and reports nothing itself; the caller must call check_error
// afterwards. Fields the version doesn't store keep the value they came in with.
void read_header_fields(SectionReader& r, DxfVersion v, document::HeaderVariables& h) {
  // The ranges overlap on purpose of the tests below: AC1015 satisfies both to2000 and from2000,
  // and AC1014 both r13_14 and from_r14. r13_14 and from2000 never hold together, so a field read
  // under each of them is read once per version.
  const bool r13_14 = v <= DxfVersion::AC1014;
  const bool to2000 = v <= DxfVersion::AC1015;
  const bool from_r14 = v >= DxfVersion::AC1014;
  const bool from2000 = v >= DxfVersion::AC1015;
  const bool from2004 = v >= DxfVersion::AC1018;
  const bool from2007 = v >= DxfVersion::AC1021;
  const bool from2010 = v >= DxfVersion::AC1024;
  const bool from2013 = v >= DxfVersion::AC1027;
  DwgBitReader& m = r.main();
  // B, BS, BD, H and TV go through the section reader, while BL, RC, P3 and P2 read directly from
  // the reader that main() returns.
  auto B = [&] { return r.read_bit(); };
  auto BS = [&] { return r.read_bit_short(); };
  auto BD = [&] { return r.read_bit_double(); };
  auto BL = [&] { return m.read_bit_long(); };
  auto RC = [&] { return static_cast<std::int16_t>(m.read_byte()); };
  auto H = [&] { return r.read_handle(); };
  auto TV = [&] { return r.read_text(); };
  auto P3 = [&] { return m.read_3bit_double(); };
  auto P2 = [&] { return m.read_2raw_double(); };
  // The skip helpers really read and discard, because these values are bit-coded and their length
  // is known only by decoding them.
  auto skip_bd = [&](int n) { for (int i = 0; i < n; ++i) (void)BD(); };
  auto skip_bl = [&](int n) { for (int i = 0; i < n; ++i) (void)BL(); };
  auto skip_bs = [&](int n) { for (int i = 0; i < n; ++i) (void)BS(); };
  auto skip_h = [&](int n) { for (int i = 0; i < n; ++i) (void)H(); };
  auto skip_3bd = [&](int n) { for (int i = 0; i < n; ++i) (void)P3(); };

  if (from2013) h.requiredversions = m.read_bit_long_long();
  skip_bd(4);
  for (int i = 0; i < 4; ++i) (void)TV();
  skip_bl(2);
  if (r13_14) skip_bs(1);
  // Still present in AC1015, unlike the r13_14 fields around it.
  if (to2000) h.current_viewport_entity_handle = H();
  h.dimaso = B();
  h.dimsho = B();
  if (r13_14) (void)B();
  h.plinegen = B();
  h.orthomode = B();
  h.regenmode = B();
  h.fillmode = B();
  h.qtextmode = B();
  h.psltscale = B();
  h.limcheck = B();
  if (r13_14) h.blipmode = B();
  if (from2004) (void)B();
  h.usrtimer = B();
  h.skpoly = B() ? 1 : 0;
  h.angdir = B() ? 1 : 0;
  h.splframe = B();
  if (r13_14) {
    h.attreq = B();
    h.attdia = B();
  }
  h.mirrtext = B();
  h.worldview = B();
  if (r13_14) (void)B();
  h.tilemode = B();
  h.plimcheck = B();
  h.visretain = B();
  if (r13_14) h.delobj = B();
  h.dispsilh = B();
  (void)B();
  h.proxygraphics = BS();
  if (r13_14) h.dragmode = BS();
  h.treedepth = BS();
  h.lunits = BS();
  h.luprec = BS();
  h.aunits = BS();
  h.auprec = BS();
  if (r13_14) h.osmode = BS();
  h.attmode = BS();
  if (r13_14) h.coords = BS();
  h.pdmode = BS();
  if (r13_14) h.pickstyle = BS();
  if (from2004) skip_bl(3);
  // The order of this list is the order in the stream, not a grouping by topic; the same holds for
  // the other pointer lists below.
  for (std::int16_t* f : {&h.useri1, &h.useri2, &h.useri3, &h.useri4, &h.useri5, &h.splinesegs, &h.surfu, &h.surfv,
                          &h.surftype, &h.surftab1, &h.surftab2, &h.splinetype, &h.shadedge, &h.shadedif})
    *f = BS();
  (void)BS();
  h.maxactvp = BS();
  h.isolines = BS();
  h.cmljust = BS();
  h.textqlty = BS();
  for (double* f : {&h.ltscale, &h.textsize, &h.tracewid, &h.sketchinc, &h.filletrad, &h.thickness, &h.angbase,
                    &h.pdsize, &h.plinewid, &h.userr1, &h.userr2, &h.userr3, &h.userr4, &h.userr5, &h.chamfera,
                    &h.chamferb, &h.chamferc, &h.chamferd, &h.facetres, &h.cmlscale, &h.celtscale})
    *f = BD();
  h.menu = TV();
  h.tdcreate = read_date(m);
  // Just one creation date is read, and it serves both variables; the update date below is handled
  // the same way.
  h.tducreate = h.tdcreate;
  h.tdupdate = read_date(m);
  h.tduupdate = h.tdupdate;
  if (from2004) skip_bl(3);
  h.tdindwg = read_date(m);
  h.tdusrtimer = read_date(m);
  h.cecolor = m.read_cm_color();
  h.handseed = m.read_handle_reference(0).handle;  // always inline in the main stream
  h.clayer_handle = H();
  h.textstyle_handle = H();
  h.celtype_handle = H();
  if (from2007) h.cmaterial_handle = H();
  h.dimstyle_handle = H();
  h.cmlstyle_handle = H();
  if (from2000) h.psvpscale = BD();
  h.pinsbase = P3();
  h.pextmin = P3();
  h.pextmax = P3();
  h.plimmin = P2();
  h.plimmax = P2();
  h.pelevation = BD();
  h.pucsorg = P3();
  h.pucsxdir = P3();
  h.pucsydir = P3();
  // One handle between the axes and the orthographic data is consumed without being kept.
  skip_h(1);
  if (from2000) {
    h.pucsorthoref = H();
    h.pucsorthoview = BS();
    skip_h(1);
    // Six points, eighteen doubles in all, are passed over here.
    skip_3bd(6);
  }
  h.insbase = P3();
  h.extmin = P3();
  h.extmax = P3();
  h.limmin = P2();
  h.limmax = P2();
  h.elevation = BD();
  h.ucsorg = P3();
  h.ucsxdir = P3();
  h.ucsydir = P3();
  skip_h(1);
  if (from2000) {
    h.ucsorthoref = H();
    h.ucsorthoview = BS();
    skip_h(1);
    skip_3bd(6);
    // From AC1015 the two texts sit here; up to AC1014 they come after the dimension sizes,
    // further down.
    h.dimpost = TV();
    h.dimapost = TV();
  }
  // Up to AC1014 many of these dimension settings are single bytes. From AC1015 the same fields,
  // such as dimtad and dimzin, are read as bit shorts and in another order, so the two branches
  // can't be merged.
  if (r13_14) {
    for (bool* f : {&h.dimtol, &h.dimlim, &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2, &h.dimalt, &h.dimtofl,
                    &h.dimsah, &h.dimtix, &h.dimsoxd})
      *f = B();
    h.dimaltd = RC();
    h.dimzin = RC();
    h.dimsd1 = B();
    h.dimsd2 = B();
    h.dimtolj = RC();
    h.dimjust = RC();
    h.dimatfit = RC();
    h.dimupt = B();
    h.dimtzin = RC();
    h.dimaltz = RC();
    h.dimalttz = RC();
    h.dimtad = RC();
    (void)BS();
    h.dimaunit = BS();
    h.dimdec = BS();
    h.dimtdec = BS();
    h.dimaltu = BS();
    h.dimalttd = BS();
    h.dimtxsty_handle = H();
  }
  // Shared by all versions, between the version-specific parts of the dimension settings.
  for (double* f : {&h.dimscale, &h.dimasz, &h.dimexo, &h.dimdli, &h.dimexe, &h.dimrnd, &h.dimdle, &h.dimtp, &h.dimtm})
    *f = BD();
  if (from2007) {
    skip_bd(2);
    (void)BS();
    (void)m.read_cm_color();
  }
  if (from2000) {
    for (bool* f : {&h.dimtol, &h.dimlim, &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2}) *f = B();
    h.dimtad = BS();
    h.dimzin = BS();
    h.dimazin = BS();
  }
  if (from2007) (void)BS();
  for (double* f : {&h.dimtxt, &h.dimcen, &h.dimtsz, &h.dimaltf, &h.dimlfac, &h.dimtvp, &h.dimtfac, &h.dimgap})
    *f = BD();
  // The older layout keeps the arrow block names as text; no names are read from AC1015 on.
  if (r13_14) {
    h.dimpost = TV();
    h.dimapost = TV();
    h.dimblk = TV();
    h.dimblk1 = TV();
    h.dimblk2 = TV();
    h.dimclrd = m.read_cm_color();
    h.dimclre = m.read_cm_color();
    h.dimclrt = m.read_cm_color();
  }
  // Takes up the settings the older branch read before the sizes, now with dimaltrnd, dimfrac,
  // dimlunit, dimdsep and dimtmove added.
  if (from2000) {
    h.dimaltrnd = BD();
    h.dimalt = B();
    h.dimaltd = BS();
    h.dimtofl = B();
    h.dimsah = B();
    h.dimtix = B();
    h.dimsoxd = B();
    h.dimclrd = m.read_cm_color();
    h.dimclre = m.read_cm_color();
    h.dimclrt = m.read_cm_color();
    for (std::int16_t* f : {&h.dimadec, &h.dimdec, &h.dimtdec, &h.dimaltu, &h.dimalttd, &h.dimaunit, &h.dimfrac,
                            &h.dimlunit})
      *f = BS();
    // Only the low byte is kept and then widened: 0x002C and 0x012C both give a comma. Going
    // through the unsigned byte keeps a negative short from turning into a huge character code.
    h.dimdsep = static_cast<char32_t>(static_cast<std::uint8_t>(BS() & 0xFF));
    h.dimtmove = BS();
    h.dimjust = BS();
    h.dimsd1 = B();
    h.dimsd2 = B();
    h.dimtolj = BS();
    h.dimtzin = BS();
    h.dimaltz = BS();
    h.dimalttz = BS();
    h.dimupt = B();
    h.dimatfit = BS();
  }
  if (from2007) (void)B();
  if (from2010) {
    (void)B();
    (void)BD();
    (void)TV();
    (void)BD();
    (void)TV();
  }
  if (from2000) {
    // The text style handle follows the dimension values here, whereas up to AC1014 it precedes
    // the sizes.
    h.dimtxsty_handle = H();
    skip_h(4);
  }
  if (from2007) {
    h.dimltype_handle = H();
    h.dimltex1_handle = H();
    h.dimltex2_handle = H();
  }
  if (from2000) {
    h.dimlwd = BS();
    h.dimlwe = BS();
  }
  // Nine control handles in stream order; swapping two would attach a table to the wrong control
  // object without any error.
  for (Handle* f : {&h.block_control_handle, &h.layer_control_handle, &h.style_control_handle,
                    &h.linetype_control_handle, &h.view_control_handle, &h.ucs_control_handle, &h.vport_control_handle,
                    &h.appid_control_handle, &h.dimstyle_control_handle})
    *f = H();
  // Read for AC1015 as well as for older versions, then gone from AC1018.
  if (to2000) h.vx_control_handle = H();
  h.group_dictionary_handle = H();
  h.mlinestyle_dictionary_handle = H();
  h.named_objects_dictionary_handle = H();
  if (from2000) {
    skip_bs(2);
    h.hyperlinkbase = TV();
    h.stylesheet = TV();
    h.layout_dictionary_handle = H();
    h.plotsettings_dictionary_handle = H();
    h.plotstylename_dictionary_handle = H();
  }
  if (from2004) {
    h.material_dictionary_handle = H();
    h.color_dictionary_handle = H();
  }
  if (from2007) h.visualstyle_dictionary_handle = H();
  if (from2013) skip_h(1);
  if (from2000) {
    // One long packs several settings. With 0x2A5 the low five bits are 5, so the weight is 18;
    // bits 5-6 and bits 7-8 each give 1; bit 9 is set, so lwdisplay is false; bit 10 is clear, so
    // xedit is true.
    const auto flags = static_cast<std::uint32_t>(BL());
    h.celweight = cel_weight(flags & 0x1F);
    h.endcaps = static_cast<std::int16_t>((flags >> 5) & 3);
    h.joinstyle = static_cast<std::int16_t>((flags >> 7) & 3);
    // Bits 9 and 10 are stored inverted: a set bit means off. The bits from 11 up are taken as
    // they are, and bit 12 is ignored.
    h.lwdisplay = (flags & 0x200) == 0;
    h.xedit = (flags & 0x400) == 0;
    h.extnames = (flags >> 11) & 1;
    h.pstylemode = (flags >> 13) & 1;
    h.olestartup = (flags >> 14) & 1;
    h.insunits = BS();
    h.cepsntype = BS();
    // The extra handle exists only for type 3, so this test has to follow the read of cepsntype
    // directly.
    if (h.cepsntype == 3) skip_h(1);
    h.fingerprintguid = TV();
    h.versionguid = TV();
  }
  if (from2004) {
    // These settings are bytes widened to 16 bits, not bit shorts; reading them with BS would lose
    // the position.
    for (std::int16_t* f : {&h.sortents, &h.indexctl, &h.hidetext, &h.xclipframe, &h.dimassoc, &h.halogap}) *f = RC();
    h.obscolor = BS();
    h.intersectioncolor = BS();
    h.obsltype = RC();
    h.intersectiondisplay = RC();
    h.projectname = TV();
  }
  // These five handles are read for all versions, after the version-dependent blocks.
  h.paper_space_block_record_handle = H();
  h.model_space_block_record_handle = H();
  h.bylayer_linetype_handle = H();
  h.byblock_linetype_handle = H();
  h.continuous_linetype_handle = H();
  if (from2007) {
    h.cameradisplay = B();
    skip_bl(2);
    (void)BD();
    h.stepspersec = BD();
    h.stepsize = BD();
    (void)BD();
    h.lenslength = BD();
    h.cameraheight = BD();
    h.solidhist = RC() != 0;
    const std::int16_t show = RC();
    // Values above 1 are folded to 2: 1 stays 1, 5 becomes 2.
    h.showhist = show <= 1 ? show : 2;
    skip_bd(2);
    h.loftang1 = BD();
    h.loftang2 = BD();
    h.loftmag1 = BD();
    h.loftmag2 = BD();
    h.loftparam = BS();
    h.loftnormals = RC();
    h.latitude = BD();
    h.longitude = BD();
    h.northdirection = BD();
    h.timezone = BL();
    (void)RC();
    (void)RC();
    h.dwfframe = RC();
    h.dgnframe = RC();
    (void)B();
    (void)m.read_cm_color();
    skip_h(3);
    (void)RC();
    h.shadowplanelocation = BD();
  }
  // No variable is filled from here on; the remaining values are read and dropped.
  if (from_r14) skip_bs(4);
  if (from2004) {
    skip_bl(2);
    (void)B();
  }
}

}  // namespace drevanto::io::dwg::header_reader

namespace drevanto::io::dwg {

Result<document::HeaderVariables> read_header_section(std::span<const std::uint8_t> section, DxfVersion version,
                                                      std::uint8_t maintenance_version, const TextEncoding& encoding) {
  // 36 bytes cover the sentinel, the size at byte 16 and either start offset used below.
  if (section.size() < 36) return Unexpected(DxfError::parse("Header section too short"));
  if (!std::equal(std::begin(kHeaderSentinel), std::end(kHeaderSentinel), section.begin()))
    return Unexpected(DxfError::invalid_sentinel("Header section start sentinel mismatch"));
  const std::uint32_t size = load_le32(section.data() + 16);
  if (size & 0x80000000u) return Unexpected(DxfError::parse("Header section has a negative size"));
  // The same rule as in read_classes: the longer header moves the start of the body by four bytes.
  const bool long_header =
      version == DxfVersion::AC1032 || (version >= DxfVersion::AC1024 && maintenance_version > 3);
  const std::uint64_t start = long_header ? 24 : 20;
  // Must pass before subspan, whose behaviour is undefined for a range outside the section. The
  // message carries the three numbers that were compared.
  if (!range_fits(start, size, section.size())) {
    std::string msg = "Header section extends past input: offset=";
    append_decimal(msg, start);
    msg += ", size=";
    append_decimal(msg, static_cast<std::uint64_t>(size));
    msg += ", data_len=";
    append_decimal(msg, static_cast<std::uint64_t>(section.size()));
    return Unexpected(DxfError::parse(std::move(msg)));
  }
  const auto data = section.subspan(static_cast<std::size_t>(start), size);
  // The braces copy the body into a vector that the reader takes over, so it doesn't depend on the
  // caller's span.
  auto reader = header_reader::SectionReader::with_encoding({data.begin(), data.end()}, version, encoding);
  if (!reader) return Unexpected(reader.error());
  document::HeaderVariables vars;
  header_reader::read_header_fields(*reader, version, vars);
  // Checked once after all fields; on failure the partly filled variables are dropped and only the
  // error is returned.
  if (auto ok = reader->check_error(); !ok) return Unexpected(ok.error());
  return vars;
}

}  // namespace drevanto::io::dwg
