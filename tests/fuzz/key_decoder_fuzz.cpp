// The key decoder: the same bytes give the same keys whether they arrive in one
// read or in reads of any sizes (a terminal's bytes reach the program in chunks
// that the decoder cannot choose). The first byte seeds the chunk sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "services/screen/key_decoder.h"

namespace {

using kel::screen::KeyDecoder;

void drain(KeyDecoder& decoder, std::vector<int>& keys) {
  for (int key; (key = decoder.next()) != 0;) keys.push_back(key);
}

std::vector<int> decode(std::string_view bytes, uint8_t seed) {
  KeyDecoder decoder;
  std::vector<int> keys;
  uint32_t state = seed * 2654435761u + 1;
  while (!bytes.empty()) {
    state = state * 1103515245u + 12345u;
    // seed 0: all at once; otherwise chunks of 1 to 16 bytes.
    size_t n = seed == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 1 + (state >> 16) % 16);
    decoder.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
    drain(decoder, keys);
  }
  decoder.expire();
  drain(decoder, keys);
  if (decoder.pending()) std::abort();  // the silence after the last byte ends everything
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (decode(bytes, 0) != decode(bytes, data[0] | 1)) std::abort();
  return 0;
}
