// The libFuzzer entry of one target (DREVANTO_FUZZ_BODY names the target's function): each
// input runs under the allocation oracle.
#include <cstddef>
#include <cstdint>

#include "heap_oracle.hpp"

extern "C" int DREVANTO_FUZZ_BODY(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return drevanto::fuzz::run_with_heap_oracle(DREVANTO_FUZZ_BODY, data, size);
}
