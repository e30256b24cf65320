/*
 * Types through the maintenance screens, waiting for a text on the screen before keys that depend
 * on it, so that none reach a screen not yet drawn. The steps build on each other: a package is
 * begun, then its category and its publisher are added from the same open form. A failed ASSERT
 * returns from its step alone, so the caller has to check for it.
 */
#include "e2e/maintenance_steps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kel::e2e {

void add_systems(const TmuxSession& s, std::initializer_list<std::pair<std::string_view, std::string_view>> systems) {
  ASSERT_TRUE(s.wait_for("Select:")) << s.dump();
  s.type("A");
  for (auto [description, id] : systems) {
    ASSERT_TRUE(s.wait_for("Record will be Added")) << s.dump();
    s.type(description);
    s.keys({"Enter"});
    s.type(id);
    s.repeat("Enter", 2);
    // The heading is the same for each record, so only the vanished description tells that the
    // form was accepted and emptied.
    ASSERT_TRUE(s.wait_until_gone(description)) << s.dump();
  }
  ASSERT_TRUE(s.wait_for("Record will be Added")) << s.dump();
}

void begin_new_package(const TmuxSession& s, std::string_view product, std::string_view nickname) {
  ASSERT_TRUE(s.wait_for("Select:")) << s.dump();
  s.type("A");
  ASSERT_TRUE(s.wait_for("Record will be Added")) << s.dump();
  s.type(product);
  s.keys({"Enter"});
  s.type(nickname);
  s.keys({"Enter"});
}

void new_category_through_lookup(const TmuxSession& s, std::string_view code, std::string_view description) {
  s.type(code);
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Software Category Codes")) << s.dump();
  s.type(description);
  s.keys({"Enter"});
  s.type(code);
  s.repeat("Enter", 2);  // the code and the prompt
  // The description was just typed into the form, so a wait for it anywhere on the screen could
  // succeed too early; the position ties it to the lookup.
  ASSERT_TRUE(s.wait_for_at(9, 17, description)) << s.dump();  // the lookup, on the new category
  s.keys({"Enter"});                                            // picked
}

void new_publisher_through_lookup(const TmuxSession& s, std::string_view nickname, std::string_view name) {
  s.type(nickname);
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Publisher Information")) << s.dump();
  s.type(name);
  s.keys({"Enter"});
  s.type(nickname);
  s.repeat("Enter", 11);  // the nickname, the nine other entries and the prompt
  ASSERT_TRUE(s.wait_for_at(11, 24, name)) << s.dump();  // the lookup, on the new publisher
  s.keys({"Enter"});
}

void rename_package(const TmuxSession& s, std::string_view nickname) {
  s.type("C");
  ASSERT_TRUE(s.wait_for("Search:")) << s.dump();
  s.keys({"Enter"});
  ASSERT_TRUE(s.wait_for("Record will be Changed")) << s.dump();
  // Passes the product name unchanged.
  s.keys({"Enter"});
  // Clears a nickname of up to eight characters, the longest the field takes.
  s.repeat("BSpace", 8);
  s.type(nickname);
  s.repeat("Enter", 10);  // on through the form, past the prompt
  std::string shown(nickname);
  // The table shows nicknames in capitals, "wpw" as "WPW"; the cast keeps toupper defined for
  // negative chars.
  for (char& c : shown) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(s.wait_for("Search:")) << s.dump();  // the table again, on the renamed package
  ASSERT_TRUE(s.wait_for(shown)) << s.dump();
}

}  // namespace kel::e2e
