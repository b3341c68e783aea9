#pragma once
#include <unordered_map>

#include "types/handle.hpp"
#include "types/ordered_map.hpp"
#include "objects/block_visibility.hpp"
#include "objects/object.hpp"

namespace drevanto::document {

// Former handle of a moved object -> its new handle. No value is also a key.
using MovedHandleMap = std::unordered_map<Handle, Handle>;

// Rewrites, in every object, the fixed set of handle fields each kind lets follow a moved object.
// Fields outside that set keep their value even when they name a moved object; objects keep
// their keys and their own handles.
void remap_object_references(OrderedMap<Handle, objects::ObjectBox>& objects, const MovedHandleMap& moved);

// The visibility parameter as a whole: its own handle, owner, handle-kind value, entity list and
// the two lists of every state. Also used for the document's side map of these parameters.
void remap_handles(objects::BlockVisibilityParameter& p, const MovedHandleMap& moved);

}  // namespace drevanto::document
