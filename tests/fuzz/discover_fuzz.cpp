// The discovery parser and the map's rules on any bytes. The first byte chooses the
// format (told from the content, or one of the four); the rest is the input, and is
// read as a map file too. What must hold: a list is either products or refusals,
// never both and never neither; every product kept is text that is safe to show;
// every refusal has a line of the input; and the rule index finds for each product
// the rule a plain scan of the map in order finds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "cli/discover_input.h"
#include "cli/discover_map.h"
#include "services/fixed_string.h"

namespace {

using namespace kel::cli;

void require(bool holds) {
  if (!holds) std::abort();
}

const MapRule* first_by_scan(const std::vector<MapRule>& rules, const DiscoveredProduct& p) {
  for (const MapRule& r : rules) {
    if (wildcard_match(r.name_pattern, p.name) &&
        (r.version_pattern.empty() || wildcard_match(r.version_pattern, p.version)))
      return &r;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::optional<InputFormat> formats[] = {std::nullopt, InputFormat::Dpkg, InputFormat::Rpm, InputFormat::Csv,
                                                InputFormat::Json};
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const DiscoveredList list = parse_discovered(text, formats[data[0] % 5]);

  require(list.products.empty() != list.refusals.empty());
  const long lines = 2 + long(std::count(text.begin(), text.end(), '\n'));
  for (const Refusal& r : list.refusals) require(r.line >= 1 && r.line <= lines && !r.reason.empty());
  for (const DiscoveredProduct& p : list.products) {
    require(!p.name.empty() && p.name.size() <= kMaxFieldBytes && p.version.size() <= kMaxFieldBytes);
    require(!unsafe_text(p.name) && !unsafe_text(p.version));
    require(kel::trim(p.name) == p.name && kel::trim(p.version) == p.version);
    require(p.line >= 1 && p.line <= lines);
  }

  const DiscoverMap map = parse_map(text);
  for (const MapRule& r : map.rules)
    require(!r.name_pattern.empty() && !r.nickname.empty() && !unsafe_text(r.nickname));
  const RuleIndex index(map.rules);
  for (const DiscoveredProduct& p : list.products)
    require(index.first_match(p.name, p.version) == first_by_scan(map.rules, p));
  // The map's own patterns as names: the case where prefixes and literals meet.
  for (const MapRule& r : map.rules) {
    const DiscoveredProduct p{r.name_pattern, r.version_pattern, r.line};
    require(index.first_match(p.name, p.version) == first_by_scan(map.rules, p));
  }
  return 0;
}
