// What a record image gives whatever store holds it: its key values as they are
// compared, the keys a stored row holds wrongly, and the cleared image.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/records/layout.h"

namespace kel::records {

// The key value of `image` for `key`: the components upper-cased (a-z only) at full
// width, laid end to end.
std::string key_value(const Layout& layout, const KeySpec& key, const char* image);

// The keys whose stored value, stored(k) for key k, is not the value the fields of
// `image` give: keys written by another tool, or damaged.
std::vector<KeyId> stale_keys(const Layout& layout, const char* image,
                              const std::function<std::string_view(size_t key)>& stored);

// CLEAR of a record image: sign 0 blanks and zeros, 1 highest, -1 lowest values.
void clear_record(const Layout& layout, char* image, int sign);

}  // namespace kel::records
