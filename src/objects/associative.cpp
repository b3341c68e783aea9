/*
 * Turns the spellings of associative record names, constraint node classes, subentity classes and
 * curve types into the fixed names, enum values and small numbers that the decoded data holds.
 * Record names are folded to one canonical spelling and then looked up in a table sorted at
 * compile time, while node names are upper-cased and scanned for in two short tables. The lookups
 * keep no mutable state, and unknown input gives an empty, zero or Unmatched result instead of an
 * error. The two group methods at the end trim the shared pools in which constraint nodes keep
 * their lists.
 */
#include "objects/associative.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "tables/table_key.hpp"

namespace drevanto::objects {

namespace {

struct NodeName {
  std::string_view name;
  ConstraintNodeKind kind;
};

// Several classes share a kind: the vertical and horizontal constraints map to ParallelConstraint,
// and the datum and construction lines to ConstrainedLine. Names must be upper case, because the
// lookup folds only its input.
constexpr std::array<NodeName, 23> kNodeNames = {{
    {"ACHELPPARAMETER", ConstraintNodeKind::HelpParameter},
    {"ACCONSTRAINEDARC", ConstraintNodeKind::ConstrainedArc},
    {"ACCONSTRAINEDLINE", ConstraintNodeKind::ConstrainedLine},
    {"ACANGLECONSTRAINT", ConstraintNodeKind::AngleConstraint},
    {"ACCONSTRAINEDPOINT", ConstraintNodeKind::ConstrainedPoint},
    {"ACCONSTRAINEDCIRCLE", ConstraintNodeKind::ConstrainedCircle},
    {"ACCONSTRAINEDSPLINE", ConstraintNodeKind::ConstrainedSpline},
    {"ACG2SMOOTHCONSTRAINT", ConstraintNodeKind::G2SmoothConstraint},
    {"ACPARALLELCONSTRAINT", ConstraintNodeKind::ParallelConstraint},
    {"ACVERTICALCONSTRAINT", ConstraintNodeKind::ParallelConstraint},
    {"ACDISTANCECONSTRAINT", ConstraintNodeKind::DistanceConstraint},
    {"ACCONSTRAINEDELLIPSE", ConstraintNodeKind::ConstrainedEllipse},
    {"ACCONSTRAINEDRIGIDSET", ConstraintNodeKind::ConstrainedRigidSet},
    {"ACCONSTRAINEDDATUMLINE", ConstraintNodeKind::ConstrainedLine},
    {"ACHORIZONTALCONSTRAINT", ConstraintNodeKind::ParallelConstraint},
    {"AC3POINTANGLECONSTRAINT", ConstraintNodeKind::AngleConstraint},
    {"ACCONSTRAINEDBOUNDEDLINE", ConstraintNodeKind::ConstrainedBoundedLine},
    {"ACCONSTRAINEDIMPLICITPOINT", ConstraintNodeKind::ConstrainedImplicitPoint},
    {"ACRADIUSDIAMETERCONSTRAINT", ConstraintNodeKind::RadiusDiameterConstraint},
    {"ACCONSTRAINEDBOUNDEDELLIPSE", ConstraintNodeKind::ConstrainedBoundedEllipse},
    {"ACCONSTRAINEDCONSTRUCTIONLINE", ConstraintNodeKind::ConstrainedLine},
    {"ACCONSTRAINED2POINTSCONSTRUCTIONLINE", ConstraintNodeKind::ConstrainedLine},
    {"", ConstraintNodeKind::Unmatched},
}};

// These classes all give GeometricConstraint, so a bare name is enough here.
constexpr std::array<std::string_view, 16> kGeometricNames = {
    "ACFIXEDCONSTRAINT",          "ACNORMALCONSTRAINT",         "ACTANGENTCONSTRAINT",
    "ACCOLINEARCONSTRAINT",       "ACMIDPOINTCONSTRAINT",       "ACSYMMETRICCONSTRAINT",
    "ACCONCENTRICCONSTRAINT",     "ACPOINTCURVECONSTRAINT",     "ACCENTERPOINTCONSTRAINT",
    "ACEQUALLENGTHCONSTRAINT",    "ACEQUALRADIUSCONSTRAINT",    "ACEQUALDISTANCECONSTRAINT",
    "ACPERPENDICULARCONSTRAINT",  "ACEQUALCURVATURECONSTRAINT", "ACPOINTCOINCIDENCECONSTRAINT",
    "ACEQUALHELPPARAMETERCONSTRAINT",
};


struct NameRow {
  std::string_view canonical;
  std::string_view class_name;
};

// Sorted by canonical name for the binary search below.
constexpr auto kClassNames = [] {
  // The rows may be written in any order, but the array size must equal their number. A size too
  // large would leave a row of empty names, which an empty lookup would then match.
  std::array<NameRow, 57> rows{{
      {"DIMASSOC", "AcDbDimAssoc"},
      {"ASSOCACTION", "AcDbAssocAction"},
      {"ASSOCNETWORK", "AcDbAssocNetwork"},
      {"PERSUBENTMGR", "AcDbPersSubentManager"},
      {"ASSOCVARIABLE", "AcDbAssocVariable"},
      {"ASSOCDEPENDENCY", "AcDbAssocDependency"},
      {"ASSOCACTIONPARAM", "AcDbAssocActionParam"},
      {"ASSOCGEOMDEPENDENCY", "AcDbAssocGeomDependency"},
      {"ASSOCVALUEDEPENDENCY", "AcDbAssocValueDependency"},
      {"ASSOCEDGEACTIONPARAM", "AcDbAssocEdgeActionParam"},
      {"ASSOCPATHACTIONPARAM", "AcDbAssocPathActionParam"},
      {"ASSOCFACEACTIONPARAM", "AcDbAssocFaceActionParam"},
      {"ASSOCARRAYACTIONBODY", "AcDbAssocArrayActionBody"},
      {"ASSOCMLEADERACTIONBODY", "AcDbAssocMLeaderActionBody"},
      {"ASSOCPERSSUBENTMANAGER", "AcDbAssocPersSubentManager"},
      {"ASSOC2DCONSTRAINTGROUP", "AcDbAssoc2dConstraintGroup"},
      {"ASSOCOBJECTACTIONPARAM", "AcDbAssocObjectActionParam"},
      {"ASSOCDIMDEPENDENCYBODY", "AcDbAssocDimDependencyBody"},
      {"ASSOCVERTEXACTIONPARAM", "AcDbAssocVertexActionParam"},
      {"ASSOCVIEWREPACTIONBODY", "AcDbAssocViewRepActionBody"},
      {"ASSOCASMBODYACTIONPARAM", "AcDbAssocAsmbodyActionParam"},
      {"ASSOCVIEWREPACTIONPARAM", "AcDbAssocViewRepActionParam"},
      {"ASSOCCOMPOUNDACTIONPARAM", "AcDbAssocCompoundActionParam"},
      {"ASSOCPOINTREFACTIONPARAM", "AcDbAssocPointRefActionParam"},
      {"ASSOCARRAYPATHPARAMETERS", "AcDbAssocArrayPathParameters"},
      {"ASSOCVIEWREPHATCHMANAGER", "AcDbAssocViewRepHatchManager"},
      {"ACDBCENTERMARKACTIONBODY", "AcDbCenterMarkActionBody"},
      {"ACDBCENTERLINEACTIONBODY", "AcDbCenterLineActionBody"},
      {"ASSOCEDGEFILLETACTIONBODY", "AcDbAssocEdgeFilletActionBody"},
      {"ASSOCALIGNEDDIMACTIONBODY", "AcDbAssocAlignedDimActionBody"},
      {"ASSOCROTATEDDIMACTIONBODY", "AcDbAssocRotatedDimActionBody"},
      {"ASSOCARRAYPOLARPARAMETERS", "AcDbAssocArrayPolarParameters"},
      {"ASSOCVIEWSTYLEACTIONPARAM", "AcDbAssocViewStyleActionParam"},
      {"ASSOCVIEWLABELACTIONPARAM", "AcDbAssocViewLabelActionParam"},
      {"ASSOCTRIMSURFACEACTIONBODY", "AcDbAssocTrimSurfaceActionBody"},
      {"ASSOCEDGECHAMFERACTIONBODY", "AcDbAssocEdgeChamferActionBody"},
      {"ASSOCORDINATEDIMACTIONBODY", "AcDbAssocOrdinateDimActionBody"},
      {"ASSOCARRAYMODIFYPARAMETERS", "AcDbAssocArrayModifyParameters"},
      {"ASSOCARRAYMODIFYACTIONBODY", "AcDbAssocArrayModifyActionBody"},
      {"ASSOCVIEWBORDERACTIONPARAM", "AcDbAssocViewBorderActionParam"},
      {"ASSOCVIEWSYMBOLACTIONPARAM", "AcDbAssocViewSymbolActionParam"},
      {"ASSOCPLANESURFACEACTIONBODY", "AcDbAssocPlaneSurfaceActionBody"},
      {"ASSOCBLENDSURFACEACTIONBODY", "AcDbAssocBlendSurfaceActionBody"},
      {"ASSOCPATCHSURFACEACTIONBODY", "AcDbAssocPatchSurfaceActionBody"},
      {"ASSOCSWEPTSURFACEACTIONBODY", "AcDbAssocSweptSurfaceActionBody"},
      {"ASSOCEXTENDSURFACEACTIONBODY", "AcDbAssocExtendSurfaceActionBody"},
      {"ASSOCLOFTEDSURFACEACTIONBODY", "AcDbAssocLoftedSurfaceActionBody"},
      {"ASSOCOFFSETSURFACEACTIONBODY", "AcDbAssocOffsetSurfaceActionBody"},
      {"ASSOCFILLETSURFACEACTIONBODY", "AcDbAssocFilletSurfaceActionBody"},
      {"ASSOCVIEWREPHATCHACTIONPARAM", "AcDbAssocViewRepHatchActionParam"},
      {"ASSOCNETWORKSURFACEACTIONBODY", "AcDbAssocNetworkSurfaceActionBody"},
      {"ASSOCOSNAPPOINTREFACTIONPARAM", "AcDbAssocOsnapPointRefActionParam"},
      {"ASSOCEXTRUDEDSURFACEACTIONBODY", "AcDbAssocExtrudedSurfaceActionBody"},
      {"ASSOCREVOLVEDSURFACEACTIONBODY", "AcDbAssocRevolvedSurfaceActionBody"},
      {"ASSOC3POINTANGULARDIMACTIONBODY", "AcDbAssoc3PointAngularDimActionBody"},
      {"ASSOCARRAYRECTANGULARPARAMETERS", "AcDbAssocArrayRectangularParameters"},
      {"ASSOCRESTOREENTITYSTATEACTIONBODY", "AcDbAssocRestoreEntityStateActionBody"},
  }};
  // Runs during constant evaluation, so nothing is sorted at run time. It must order names exactly
  // as the comparison in the lookup's binary search does; digits come before letters, so
  // ASSOC2DCONSTRAINTGROUP precedes ASSOCACTION.
  std::sort(rows.begin(), rows.end(), [](const NameRow& a, const NameRow& b) { return a.canonical < b.canonical; });
  return rows;
}();

}  // namespace

namespace {

// The canonical form of `name`, folded into `buf` (room for name.size() bytes): upper case, the
// "ACDBASSOC" prefix shortened to "ASSOC", and three historical names mapped.
std::string_view fold_canonical(std::string_view name, char* buf) {
  // Writes exactly name.size() bytes and no terminator, so the text is reached only through the
  // sized view.
  std::ranges::transform(name, buf, tables::ascii_upper_char);
  std::string_view out(buf, name.size());
  constexpr std::string_view kLong = "ACDBASSOC";
  // Removes the four characters ACDB, the difference of the two lengths: ACDBASSOCVARIABLE becomes
  // ASSOCVARIABLE. This comes before the renames, so ACDBASSOCALIGNEDIMACTIONBODY also reaches the
  // last of them.
  if (out.size() > 8 && out.starts_with(kLong)) out.remove_prefix(kLong.size() - std::string_view("ASSOC").size());
  if (out == "ACDBDIMASSOC") return "DIMASSOC";
  if (out == "ACDBPERSSUBENTMANAGER") return "PERSUBENTMGR";
  // The replacement is one character longer than the name it replaces, 25 against 24, so it is
  // returned as a literal and not written into the buffer. The result may therefore view either
  // static text or the caller's buffer.
  if (out == "ASSOCALIGNEDIMACTIONBODY") return "ASSOCALIGNEDDIMACTIONBODY";
  return out;
}

}  // namespace

// Copies the folded view into a new string, since that view may point into the local buffer. A
// name outside the framework is not rejected; it comes back merely upper-cased.
std::string associative_canonical_name(std::string_view name) {
  std::string buf(name.size(), '\0');
  return std::string(fold_canonical(name, buf.data()));
}

// The returned view points at the static table, not at the folding buffer, so it stays valid after
// the call. For example, both AcDbDimAssoc and DIMASSOC give AcDbDimAssoc.
std::optional<std::string_view> associative_cpp_class_name(std::string_view name) {
  // Asked for every class-named record: short names are folded on the stack.
  char small[96];
  // Declared outside the branch because the folded view may point into it until the search ends.
  std::string large;
  char* buf = small;
  if (name.size() > sizeof small) {
    large.resize(name.size());
    buf = large.data();
  }
  const std::string_view canonical = fold_canonical(name, buf);
  const auto it = std::lower_bound(kClassNames.begin(), kClassNames.end(), canonical,
                                   [](const NameRow& r, std::string_view n) { return r.canonical < n; });
  // The search gives the first row not less than the name, which may be a different name or the
  // end, so equality has to be checked as well.
  if (it == kClassNames.end() || it->canonical != canonical) return std::nullopt;
  return it->class_name;
}

bool is_associative_object_name(std::string_view name) { return associative_cpp_class_name(name).has_value(); }

// A kind with no known class gives an empty view, not a failure.
std::string_view subent_class_name(std::uint32_t subent_kind) {
  switch (subent_kind) {
    case 1: return "AcDbAssocSingleEdgePersSubentId";
    case 5: return "AcDbAssocAsmBasedEntityPersSubentId";
    default: return {};
  }
}

// The inverse of subent_class_name, taking its spellings from there so that they are written only
// once. A kind added to that switch must also join the list in the loop below, or its name will
// still give 0.
std::uint32_t subent_kind_of(std::string_view subent_class) {
  const auto same = [&](std::string_view known) {
    // Equal lengths keep the indexing below in range for both names, and make an empty name match
    // neither class.
    if (subent_class.size() != known.size()) return false;
    for (std::size_t i = 0; i < known.size(); ++i) {
      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
      if (lower(subent_class[i]) != lower(known[i])) return false;
    }
    return true;
  };
  for (const std::uint32_t kind : {1u, 5u})
    if (same(subent_class_name(kind))) return kind;
  return 0;
}

ConstraintNodeKind constraint_node_kind(std::string_view class_name) {
  // Folded once onto the stack; a name longer than every known one matches none.
  constexpr std::size_t kLongest = 40;
  // Stops the build if a table name outgrows the limit, as the length check below would otherwise
  // turn that name away before it was compared.
  static_assert([] {
    for (const NodeName& n : kNodeNames)
      if (n.name.size() > kLongest) return false;
    for (const std::string_view g : kGeometricNames)
      if (g.size() > kLongest) return false;
    return true;
  }());
  // Must come before the fold, which writes one byte per character into a fixed array of kLongest
  // bytes.
  if (class_name.empty() || class_name.size() > kLongest) return ConstraintNodeKind::Unmatched;
  char folded[kLongest];
  std::ranges::transform(class_name, folded, tables::ascii_upper_char);
  const std::string_view upper(folded, class_name.size());
  for (const NodeName& n : kNodeNames)
    if (n.name == upper) return n.kind;
  for (const std::string_view g : kGeometricNames)
    if (g == upper) return ConstraintNodeKind::GeometricConstraint;
  return ConstraintNodeKind::Unmatched;
}

// Only ever shortens a list; a count at or above the present one changes nothing. With first 10,
// count 6 and a pool of 16 values, keeping 4 resizes the pool to 14. Were the pool longer, another
// list would lie behind this one, so only the count drops and the two values stay in the pool
// unused.
void AssocConstraintGroupData::keep_reals(ConstraintNodeData& d, std::uint32_t count) {
  if (d.reals.count <= count) return;
  // Widened before adding, so the sum of two 32-bit numbers cannot wrap.
  if (std::size_t{d.reals.first} + d.reals.count == node_reals.size())
    node_reals.resize(node_reals.size() - (d.reals.count - count));
  d.reals.count = count;
}

// Changes capacity only. Nodes find their lists by index and stay correct, but the vectors may
// reallocate, so spans taken earlier from the group must not be used afterwards.
void AssocConstraintGroupData::shrink_pools() {
  nodes.shrink_to_fit();
  node_longs.shrink_to_fit();
  node_points.shrink_to_fit();
  node_reals.shrink_to_fit();
}

// The results do not follow the order of the types: 42 gives 5 while 27 gives 6. No listed type
// gives 0, so 0 marks an unknown one, and the original number cannot be recovered from it.
std::uint8_t curve_kind_of(std::int32_t curve_type) {
  switch (curve_type) {
    case 11: return 1;
    case 17: return 2;
    case 19: return 3;
    case 23: return 4;
    case 42: return 5;
    case 27: return 6;
    default: return 0;
  }
}

}  // namespace drevanto::objects
