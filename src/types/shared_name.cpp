/*
 * Manages the heap block behind a name, a header with the characters right after it, and keeps a
 * ring of eight recent names so that repeated texts share one block.
 */
#include "types/shared_name.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>

namespace drevanto {

SharedName::Text* SharedName::make(std::string_view text) {
  if (text.empty()) return nullptr;
  // Names longer than the count can say are cut; no record holds a name of 2 GB.
  const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kLasting - 1));
  // The extra byte holds the closing zero that lets data() be read as a C string.
  void* block = ::operator new(sizeof(Text) + size + 1);
  auto* t = ::new (block) Text{{1}, size};
  char* chars = static_cast<char*>(block) + sizeof(Text);
  std::memcpy(chars, text.data(), size);
  chars[size] = '\0';
  return t;
}

void SharedName::free(Text* t) noexcept {
  t->~Text();
  ::operator delete(static_cast<void*>(t));
}

SharedName SharedName::lasting(std::string_view text) {
  SharedName name(text);
  // No copy exists yet, so relaxed order is enough; from here on retain and release leave the
  // count alone.
  if (name.text_ != nullptr) name.text_->refs.store(kLasting, std::memory_order_relaxed);
  return name;
}

SharedName RecentNames::get(std::string_view text) {
  for (const SharedName& name : names_)
    if (name == text) return name;
  // A miss overwrites the slot filled longest ago; copies handed out earlier keep its text alive
  // through their own counts.
  SharedName& slot = names_[next_];
  next_ = static_cast<std::uint8_t>((next_ + 1) % names_.size());
  slot = SharedName(text);
  return slot;
}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.view(); }

}  // namespace drevanto
