#pragma once
#include <unordered_map>

#include "types/handle.hpp"
#include "types/ordered_map.hpp"
#include "objects/block_visibility.hpp"
#include "objects/object.hpp"

namespace drevanto::document {

// Former handle of a moved object -> its new handle. No value is also a key.
using MovedHandleMap = std::unordered_map<Handle, Handle>;

// Rewrites, in every object, each handle field that names an object: the frame every kind has
// (owner, reactors, extension dictionary) and the kind's own fields. Fields that name a table
// record or an entity keep their value; objects keep their keys and their own handles.
void remap_object_references(OrderedMap<Handle, objects::ObjectBox>& objects, const MovedHandleMap& moved);

// The visibility parameter as a whole: its own handle, frame, handle-kind value, entity list and
// the two lists of every state. Also used for the document's side map of these parameters.
void remap_handles(objects::BlockVisibilityParameter& p, const MovedHandleMap& moved);

}  // namespace drevanto::document
