/*
 * Recognises the reserved layout block names and builds preset records, whose remaining fields
 * keep the defaults of their types.
 */
#include "tables/records.hpp"

#include "notification/notification.hpp"

namespace drevanto::tables {

bool BlockRecord::is_model_space() const { return eq_ignore_ascii_case(name, "*Model_Space"); }

bool BlockRecord::is_paper_space() const {
  constexpr std::string_view kPaper = "*Paper_Space";
  // Compares just the first 12 characters, so "*PAPER_SPACE12" matches; the size test turns
  // shorter names away first.
  return name.size() >= kPaper.size() && eq_ignore_ascii_case(std::string_view(name).substr(0, kPaper.size()), kPaper);
}

BlockRecord BlockRecord::named(std::string name) {
  BlockRecord r;
  r.name = std::move(name);
  return r;
}

LineType LineType::continuous() {
  LineType lt = plain("Continuous");
  lt.description = "Solid line";
  return lt;
}

LineType LineType::plain(std::string name) {
  LineType lt;
  lt.name = std::move(name);
  return lt;
}

VPort VPort::active() {
  VPort v;
  v.name = "*Active";
  return v;
}

}  // namespace drevanto::tables
