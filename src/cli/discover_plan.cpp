/*
 * Loads the software packages, decides which package each discovered product is, sorts the result
 * into a plan and writes that plan. Catalogue::read comes first, since usable_rules, Matcher and
 * make_plan all look packages up in it. The functions share the record buffers REG, SBS and USE:
 * the system/user in USE must be the same for make_plan and apply_plan. A package's key value is
 * what ties a matched product to an installation on file.
 */
#include "cli/discover_plan.h"

#include <algorithm>
#include <unordered_set>

#include "data/file_walk.h"
#include "data/records.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/text_codec.h"

namespace kel::cli {
namespace {

using data::REG;
using data::SBS;
using data::USE;
using records::errorcode;

}  // namespace

std::string text_of(std::string_view cp437) {
  std::string out;
  records::text_codec::append_utf8(rtrim(cp437), out);
  return out;
}

bool Catalogue::read() {
  records::IndexedFile& file = data::reg_file();
  packages_.reserve(size_t(file.records()));
  by_key_.reserve(size_t(file.records()));
  by_product_.reserve(size_t(file.records()));
  // In the order the records lie, which reads faster than a key's order.
  return data::walk(file, records::kRecordOrder, [&] {
    // The indexes hold positions and not pointers, so they stay right if the vector moves its
    // elements.
    const uint32_t n = uint32_t(packages_.size());
    PackageOnFile& p = packages_.emplace_back();
    p.key = file.key_value(data::REG_KEY::BY_NICKNAME);
    p.stored = REG.NICKNAME.str();
    p.nickname = text_of(REG.NICKNAME.view());
    p.product = text_of(REG.PRODUCT.view());
    by_key_.emplace(p.key, n);
    // A package without a product name is left out of by_product_, so an empty name cannot find
    // it; it keeps its entry by key.
    if (p.product.empty()) return true;
    auto [it, added] = by_product_.try_emplace(upper(p.product), n);
    // Records come in no key order, so the lowest key is picked here: if B is read before A with
    // the same product, A takes its place.
    if (!added && p.key < packages_[it->second].key) it->second = n;
    return true;
  });
}

// The pointer leads into packages_ and holds as long as the catalogue lives and is not read again.
const PackageOnFile* Catalogue::find(const Index& index, std::string_view value) const {
  const auto it = index.find(value);
  return it == index.end() ? nullptr : &packages_[it->second];
}

const PackageOnFile* Catalogue::by_key(std::string_view key) const { return find(by_key_, key); }

// A nickname as text is found by its key value: the text in the PC character set,
// in capitals, padded; text that has no such form names no package.
const PackageOnFile* Catalogue::by_nickname(std::string_view text) const {
  constexpr size_t kWidth = sizeof(REG.NICKNAME);
  // A UTF-8 character has at most four bytes, so a longer text cannot fit the field.
  if (text.size() > 4 * kWidth) return nullptr;
  std::string key(kWidth, ' ');
  key.resize(records::text_codec::to_cp437(text, key.data(), kWidth));
  std::string back;
  records::text_codec::append_utf8(key, back);
  // Converting back and comparing refuses a text that the conversion changed or cut, which could
  // otherwise find a different package.
  if (back != text) return nullptr;
  return find(by_key_, upper(pad(key, kWidth)));
}

const PackageOnFile* Catalogue::by_product(std::string_view text) const { return find(by_product_, upper(text)); }

const PackageOnFile* Matcher::match(const DiscoveredProduct& product) const {
  // A matching rule is final: the product's own name is not tried after it. That is why rules
  // without a package must be dropped beforehand; one of them would hide a package of that very
  // name.
  if (const MapRule* rule = rules_.first_match(product.name, product.version))
    return catalogue_.by_nickname(rule->nickname);
  if (const PackageOnFile* p = catalogue_.by_nickname(product.name)) return p;
  return catalogue_.by_product(product.name);
}

std::vector<MapRule> usable_rules(const DiscoverMap& map, const Catalogue& catalogue, const std::string& map_name,
                                  std::vector<std::string>& problems) {
  std::vector<MapRule> usable;
  usable.reserve(map.rules.size());
  for (const MapRule& rule : map.rules) {
    if (catalogue.by_nickname(rule.nickname)) {
      // The usable rules keep their order, so the first match still wins.
      usable.push_back(rule);
    } else {
      problems.push_back(map_name + ":" + std::to_string(rule.line) + ": no software package " + rule.nickname +
                         " on file; the rule is left out");
    }
  }
  return usable;
}

bool make_plan(const std::vector<DiscoveredProduct>& products, const Matcher& matcher, const Catalogue& catalogue,
               Plan& plan) {
  // Only the first product of a package is kept. A second one, such as another version of the same
  // program, is dropped without a word and does not count as unmatched.
  std::unordered_set<std::string> matched;  // package keys
  std::vector<std::pair<const PackageOnFile*, const DiscoveredProduct*>> found;
  for (const DiscoveredProduct& product : products) {
    const PackageOnFile* p = matcher.match(product);
    if (!p) {
      plan.unmatched.push_back({"", "", product.name, product.version, "", 0});
    } else if (matched.insert(p->key).second) {
      found.emplace_back(p, &product);
    }
  }

  // The installations of the system/user, in package order.
  records::IndexedFile& sbs = data::sbs_file();
  const std::string system_key = upper(USE.SYSTEMID.view());
  std::unordered_set<std::string> installed;
  // The buffer is cleared before SYSTEMID goes in, and SYSTEMID has to be there before set_value.
  sbs.clear(-1);
  SBS.SYSTEMID = USE.SYSTEMID.view();
  sbs.set_value(data::SBS_KEY::BY_SYSTEMID);
  const bool read = data::walk_on(sbs, [&] {
    // This key is the software followed by the system/user. Its first part compares directly with
    // PackageOnFile::key, and the rest shows when the walk has reached another system/user and can
    // end.
    const std::string key = sbs.key_value(data::SBS_KEY::BY_SOFTWARE);
    if (key.substr(SBS.SOFTWARE.size()) != system_key) return false;
    const std::string software = key.substr(0, SBS.SOFTWARE.size());
    // Noted before the test for a match, because the split into there and to_add below needs the
    // matched ones as well.
    installed.insert(software);
    if (matched.count(software)) return true;
    const PackageOnFile* p = catalogue.by_key(software);
    // An installation whose package is not on file is still listed as missing, with a blank
    // product. The record pointer is kept for apply_plan to delete by.
    plan.missing.push_back(
        {text_of(SBS.SOFTWARE.view()), p ? p->product : "", "", "", SBS.SOFTWARE.str(), sbs.pointer()});
    return true;
  });
  if (!read) return false;

  // The products came in the order read. Keys are unique in this list, so the order is definite.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first->key < b.first->key; });
  for (const auto& [p, product] : found) {
    auto& list = installed.count(p->key) ? plan.there : plan.to_add;
    list.push_back({p->nickname, p->product, product->name, product->version, p->stored, 0});
  }
  return true;
}

std::string apply_plan(const Plan& plan, bool prune, bool add_system,
                       const std::function<void(int64_t written)>& after_write) {
  records::IndexedFile& sbs = data::sbs_file();
  records::IndexedFile& use = data::use_file();
  // The copy keeps the SYSTEMID for the installations below, whatever the calls on the file do to
  // the USE buffer.
  const data::UseRecord system = USE;
  std::string why;
  auto sound = [&](records::IndexedFile& file) {
    if (errorcode() == records::kOk) return true;
    // Keeps the first error only, so that a later one while undoing does not hide the cause.
    if (why.empty()) why = std::string(file.layout().file_name) + ": " + records::error();
    return false;
  };
  int64_t written = 0;
  auto wrote = [&](records::IndexedFile& file) {
    if (!sound(file)) return false;
    after_write(++written);
    return true;
  };
  bool ok = true;
  if (add_system) {
    use.begin_writes();
    ok = sound(use);
    // Skipped when the transaction could not be opened; ok then stays false and both loops are
    // passed over.
    if (ok) use.add();
    ok = ok && wrote(use);
  }
  for (size_t i = 0; ok && i < plan.to_add.size(); ++i) {
    SBS.SOFTWARE = plan.to_add[i].stored;
    SBS.SYSTEMID = system.SYSTEMID.view();
    sbs.add();
    ok = wrote(sbs);
  }
  for (size_t i = 0; ok && prune && i < plan.missing.size(); ++i) {
    sbs.get_by_number(plan.missing[i].record);
    // If the record cannot be read it is not erased, and wrote sees that same error, so the whole
    // run is undone.
    if (errorcode() == records::kOk) sbs.erase();
    ok = wrote(sbs);
  }
  // The system/user is committed first: a stop between the two commits leaves it
  // on file without the new installations, never installations without it.
  if (add_system) {
    use.end_writes(ok);
    // A failed commit here turns ok false, so the installations below are undone as well.
    ok = sound(use) && ok;
  }
  // Reached after a failure too, so the transaction the caller opened is ended either way. An
  // error in ending it shows only in the returned text.
  sbs.end_writes(ok);
  sound(sbs);
  return why;
}

}  // namespace kel::cli
