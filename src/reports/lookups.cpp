#include "reports/lookups.h"

#include <utility>

#include "services/records/error_state.h"

namespace kel::reports {

void look_up(records::IndexedFile& file, records::KeyId key) {
  file.get(key);
  if (records::errorcode() != 0) file.clear();
}

std::string_view license_text(char code) {
  // The corporate licence is stored as a lower-case "c"; "C" is CPU.
  static constexpr std::pair<char, std::string_view> kTexts[] = {
      {'C', "CPU"}, {'U', "User"}, {'N', "Net"}, {'S', "Site"}, {'c', "Corp"}, {'O', "Other"}};
  for (auto [c, text] : kTexts)
    if (c == code) return text;
  return "";
}

}  // namespace kel::reports
