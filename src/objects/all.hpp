#pragma once
// Every object kind of objects/object_kinds.def.
#include "objects/block_visibility.hpp"
#include "objects/book_color.hpp"
#include "objects/data_object.hpp"
#include "objects/dictionary.hpp"
#include "objects/group.hpp"
#include "objects/layout.hpp"
#include "objects/object.hpp"
#include "objects/proxy_object.hpp"
#include "objects/raster_objects.hpp"
#include "objects/small_objects.hpp"
#include "objects/styles.hpp"
#include "objects/xrecord.hpp"
