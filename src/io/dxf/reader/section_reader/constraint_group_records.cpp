// ASSOC2DCONSTRAINTGROUP: the plane, the owned handles and the constraint nodes, each with the data
// of its constrained geometry or constraint class. Two node layouts exist: the one written from
// AC1027 on (a first node without class, a table of class names and ids, then the nodes) and the
// older one (each node led by its class name and the group's handle, no first node).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "io/dxf/reader/reader_messages.hpp"
#include "io/dxf/reader/section_reader/associative_records.hpp"
#include "tables/table_key.hpp"

namespace drevanto::io::dxf::reader {

namespace obj = objects;

namespace {

using NodeKind = obj::ConstraintNodeKind;

// Keeps the bit pattern of a signed value: -1 becomes 4294967295.
std::uint32_t node_u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The lead shared by the constraint kinds, one 90 and two 290s, which has to be read before the
// values of the kind itself.
void constraint_base(PairCursor& c, obj::ConstraintNodeData& d) {
  d.base_value = node_u32(c.next_i32(90));
  d.base_first_flag = c.next_i32(290) != 0;
  d.base_second_flag = c.next_i32(290) != 0;
}

// A list of longs into the group's pool, as long as the pairs left can hold.
void constraint_longs(PairCursor& c, obj::AssocConstraintGroupData& g, obj::NodeRun& run) {
  const std::size_t n = c.bounded_count(c.next_i32(90));
  g.append_longs(run, n, [&] { return node_u32(c.next_i32(90)); });
}

// Appends n points to the node in file order. The code is 10 except for the closing point of some
// kinds, which is an 11.
void constraint_points(PairCursor& c, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d, int n,
                       std::int32_t code = 10) {
  for (int i = 0; i < n; ++i) g.add_point(d, c.next_point3(code));
}
void constraint_reals(PairCursor& c, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) g.add_real(d, c.next_f64(40));
}
// Spline values go to vectors of the spline's own data, not through the group as the reals of
// other kinds do.
void spline_reals(PairCursor& c, std::vector<double>& out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(c.next_f64(40));
}

// Pass false for kinds that read 10s of their own: with true, a line's first point would be taken
// here and the two-point read after it would run one point too far.
void constraint_geometry(PairCursor& c, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d,
                         bool optional_point) {
  d.geometry_handle = c.next_handle(330);
  d.geometry_id = node_u32(c.next_i32(90));
  // The point follows whenever a 10 stands here: a geometry handle the writer had to zero (its
  // record is not in the file) still has its point, and nothing else of these kinds uses 10.
  if (optional_point && c.at_code(10)) g.add_point(d, c.next_point3(10));
}

// Reads the values of one node in file order, as its class name selects. The order of the reads is
// the layout, so one read too many or too few shifts everything behind it. In the older layout the
// node's window stops such a shift; in the newer one it would run on into the following nodes.
void read_constraint_data(PairCursor& c, obj::AssocConstraintGroupData& g, obj::ConstraintNodeData& d,
                          std::string_view class_name) {
  d.kind = obj::constraint_node_kind(class_name);
  switch (d.kind) {
    // No value is consumed for an unknown class, so the cursor stays right behind the node's links
    // and flag.
    case NodeKind::Unmatched: break;
    case NodeKind::GeometricConstraint: constraint_base(c, d); break;
    case NodeKind::G2SmoothConstraint:
      constraint_base(c, d);
      constraint_longs(c, g, d.longs);
      break;
    case NodeKind::HelpParameter:
      g.add_real(d, c.next_f64(40));
      d.help_flag = c.next_i32(290) != 0;
      break;
    case NodeKind::AngleConstraint:
    case NodeKind::DistanceConstraint:
    case NodeKind::RadiusDiameterConstraint:
      constraint_base(c, d);
      d.handle_1 = c.next_handle(340);
      d.handle_2 = c.next_handle(340);
      d.type_byte = static_cast<std::uint8_t>(c.next_i32(280));
      // The type byte decides whether a point follows, so it has to be read first; a distance of
      // type 0 has none.
      if (d.kind == NodeKind::DistanceConstraint && d.type_byte != 0) g.add_point(d, c.next_point3(10));
      break;
    case NodeKind::ParallelConstraint:
      constraint_base(c, d);
      // Several class names can share this kind, and those other than ACPARALLELCONSTRAINT carry
      // one more long. The comparison ignores letter case.
      if (!tables::ascii_iequals(class_name, "ACPARALLELCONSTRAINT")) d.set_extra_long(node_u32(c.next_i32(90)));
      break;
    case NodeKind::ConstrainedImplicitPoint:
      constraint_geometry(c, g, d, true);
      d.type_byte = static_cast<std::uint8_t>(c.next_i32(280));
      d.implicit_long_1 = node_u32(c.next_i32(90));
      d.implicit_long_2 = node_u32(c.next_i32(90));
      break;
    case NodeKind::ConstrainedPoint: constraint_geometry(c, g, d, true); break;
    case NodeKind::ConstrainedRigidSet:
      constraint_geometry(c, g, d, false);
      d.geometry_flag = c.next_i32(290) != 0;
      constraint_reals(c, g, d, 16);
      constraint_longs(c, g, d.longs);
      break;
    case NodeKind::ConstrainedLine:
      constraint_geometry(c, g, d, false);
      constraint_points(c, g, d, 2);
      break;
    case NodeKind::ConstrainedBoundedLine:
      constraint_geometry(c, g, d, false);
      constraint_points(c, g, d, 2);
      // The flag stands between the two pairs of points, so the node ends up with four points: two
      // from before it, then the 10 and the 11.
      d.geometry_flag = c.next_i32(290) != 0;
      constraint_points(c, g, d, 1, 10);
      constraint_points(c, g, d, 1, 11);
      break;
    case NodeKind::ConstrainedCircle:
    case NodeKind::ConstrainedArc:
      constraint_geometry(c, g, d, false);
      constraint_points(c, g, d, 3);
      // Four reals are read here for both kinds; the reader of the older layout cuts a circle back
      // to three afterwards.
      constraint_reals(c, g, d, 4);
      if (d.kind == NodeKind::ConstrainedArc) {
        constraint_points(c, g, d, 1, 10);
        constraint_points(c, g, d, 1, 11);
      }
      break;
    case NodeKind::ConstrainedEllipse:
    case NodeKind::ConstrainedBoundedEllipse:
      constraint_geometry(c, g, d, false);
      constraint_points(c, g, d, 1, 10);
      constraint_points(c, g, d, 1, 11);
      constraint_reals(c, g, d, 1);
      if (d.kind == NodeKind::ConstrainedBoundedEllipse) {
        constraint_points(c, g, d, 1, 10);
        constraint_points(c, g, d, 1, 11);
      }
      break;
    case NodeKind::ConstrainedSpline: {
      constraint_geometry(c, g, d, false);
      d.geometry_flag = c.next_i32(70) != 0;
      d.geometry_flag_2 = c.next_i32(70) != 0;
      obj::ConstraintSplineData& spline = d.spline_data_mut();
      spline.spline_long = node_u32(c.next_i32(90));
      spline.spline_real = c.next_f64(40);
      // Three groups of the same shape: a count, two longs, then the values. The first two groups
      // hold reals, the third points.
      for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t count = c.next_i32(90);
        spline.spline_group_longs[k][0] = node_u32(c.next_i32(90));
        spline.spline_group_longs[k][1] = node_u32(c.next_i32(90));
        // The count is bounded only after the two longs are taken, so that it is measured against
        // the pairs left for the values.
        const std::size_t n = c.bounded_count(count);
        if (k < 2) spline_reals(c, k == 0 ? spline.spline_reals_1 : spline.spline_reals_2, n);
        else
          for (std::size_t i = 0; i < n; ++i) spline.spline_points.push_back(c.next_point3(10));
      }
      constraint_longs(c, g, d.longs);
      break;
    }
  }
}

// The leading node of the newer layout has no class and no data, and its flag is a 290 where the
// other nodes use a 70.
void read_constraint_node_first(PairCursor& c, obj::AssocConstraintGroupData& g) {
  obj::AssocConstraintNode& n = g.nodes.emplace_back();
  n.node_id = node_u32(c.next_i32(90));
  constraint_longs(c, g, n.connections);
  n.node_flags = static_cast<std::uint8_t>(c.next_i32(290));
}

// Versions up to 7, and 0 for unknown, have the flag before the links; later ones have it after
// them. Finish with the returned reference before another node is added to the group.
obj::AssocConstraintNode& read_constraint_node(PairCursor& c, obj::AssocConstraintGroupData& g, std::uint8_t version) {
  obj::AssocConstraintNode& n = g.nodes.emplace_back();
  n.node_id = node_u32(c.next_i32(90));
  if (version <= 7) n.node_flags = static_cast<std::uint8_t>(c.next_i32(70));
  constraint_longs(c, g, n.connections);
  if (version > 7) n.node_flags = static_cast<std::uint8_t>(c.next_i32(70));
  return n;
}

// The older layout: count, then per node its class name, the group's handle, id, flag, links and
// data. A node's data ends where the next class name begins, so a class whose data is laid out
// otherwise than we read it costs only that node's values.
void read_constraint_nodes_early(PairCursor& c, obj::AssocConstraintGroupData& g, const AssocKindInput& in) {
  const std::size_t count = c.bounded_count(c.next_i32(90));
  const AssocEntryList& list = c.entries();
  RecentNames names;  // a group's nodes name a handful of classes
  // A pair that is not a class name ends the loop early; the shortfall is reported after it.
  for (std::size_t i = 0; i < count && c.at_code(1); ++i) {
    // The search starts one past this node's own class name. With names at positions 10 and 24,
    // the window ends at 24 and the next node starts there.
    std::size_t end = c.position() + 1;
    while (end < c.end() && list[end].code != 1) ++end;
    PairCursor node_cursor = c.window_until(end);
    // The reference stays usable through the iteration because the calls below add links and
    // values to the group but no further node.
    obj::AssocConstraintNode& n = g.nodes.emplace_back();
    n.class_name = names.get(node_cursor.next_string());
    (void)node_cursor.next_handle(330);
    n.node_id = node_u32(node_cursor.next_i32(90));
    n.node_flags = static_cast<std::uint8_t>(node_cursor.next_i32(70));
    constraint_longs(node_cursor, g, n.connections);
    read_constraint_data(node_cursor, g, n.payload, n.class_name);
    // Before AC1027 a circle holds three reals, not four.
    if (n.payload.kind == NodeKind::ConstrainedCircle) g.keep_reals(n.payload, 3);
    // Moves to the next class name however much of the window was read, so leftover values are
    // passed over.
    c.seek(end);
  }
  // Too few nodes is not an error: those read are kept and a notification gives both numbers.
  if (g.nodes.size() < count)
    in.doc.notifications.push(NotificationKind::Info,
                              msg::constraint_nodes_missing(in.handle, count, g.nodes.size()));
}

}  // namespace

// Reads the group in file order with one cursor: plane, owned handles, then nodes. The layout of
// the nodes is recognised from the pairs themselves; the version only settles where a newer node
// has its flag.
obj::AssocObjectData read_assoc_constraint_group_kind(const AssocKindInput& in) {
  const AssocRecord& rec = in.rec;
  obj::AssocConstraintGroupData g;
  const bool own = rec.has("AcDbAssoc2dConstraintGroup");
  PairCursor c = rec.subclass_cursor(own ? "AcDbAssoc2dConstraintGroup" : "AcDbAssocAction");
  // Without a subclass of its own, the group's values follow the action's within AcDbAssocAction,
  // so those have to be passed first.
  if (!own) skip_assoc_action(c);
  g.group_long = node_u32(c.next_i32(90));
  g.group_flag = c.next_i32(70) != 0;
  for (Vector3& p : g.work_plane) {
    p.x = c.next_f64(10);
    p.y = c.next_f64(20);
    p.z = c.next_f64(30);
  }
  g.group_handle = c.next_handle(360);
  // Bounding comes before the reserve, so a huge count in a damaged record cannot ask for a huge
  // allocation.
  const std::size_t owned = c.bounded_count(c.next_i32(90));
  g.group_handles.reserve(owned);
  for (std::size_t i = 0; i < owned; ++i) g.group_handles.push_back(c.next_handle(360));
  // Zero or a negative count leaves the group without nodes. In the newer layout the number
  // includes the classless first node.
  const std::int32_t stated = c.next_i32(90);
  if (stated > 0) {
    // Peeking consumes nothing. A 90 followed by a 1 is a node count and a class name, the older
    // layout; in the newer one the first node's id is followed by its link count, another 90.
    const AssocEntry* first = c.peek();
    const AssocEntry* second = c.peek(1);
    if (first != nullptr && first->code == 90 && second != nullptr && second->code == 1) {
      read_constraint_nodes_early(c, g, in);
    } else {
      read_constraint_node_first(c, g);
      // The next 90 may be the size of the class table or the id of a further node, so the
      // position is kept for going back.
      const std::size_t at = c.position();
      const std::int32_t raw_entries = c.next_i32(90);
      const std::size_t entries = c.bounded_count(raw_entries);
      // It is a table when its size fits the stated count and a class name comes next: with 5
      // stated, a 4 followed by a 1 passes.
      if (static_cast<std::int64_t>(entries) <= stated && c.at_code(1)) {
        struct Entry {
          std::string name;
          std::uint32_t id;
        };
        std::vector<Entry> table;
        table.reserve(entries);
        for (std::size_t i = 0; i < entries; ++i) {
          std::string name = c.next_string();
          table.push_back(Entry{std::move(name), node_u32(c.next_i32(90))});
        }
        RecentNames names;  // a group's nodes name a handful of classes
        // Nodes stand in table order, so entry i names the class of the i-th node after the first.
        // Each node's data follows it directly and must be read before the next node.
        for (Entry& e : table) {
          obj::AssocConstraintNode& n = read_constraint_node(c, g, in.dxf_version);
          // A node written with id 0 takes the id from its table entry.
          if (n.node_id == 0) n.node_id = e.id;
          read_constraint_data(c, g, n.payload, e.name);
          n.class_name = names.get(e.name);
        }
      } else {
        // No table here, so the 90 just read is taken again as a node id. These nodes get neither
        // class name nor data; with 5 stated, at most 4 are read after the first.
        c.seek(at);
        const std::size_t more = stated > 1 ? c.bounded_count(stated - 1) : 0;
        for (std::size_t i = 0; i < more; ++i) (void)read_constraint_node(c, g, in.dxf_version);
      }
    }
  }
  g.shrink_pools();
  // The action's values are read from the record itself, independent of where the cursor stopped.
  g.action = read_assoc_action(rec);
  return g;
}

}  // namespace drevanto::io::dxf::reader
