// Steps of the maintenance screens that several end-to-end tests take as a user
// would. Each asserts what it waits for; wrap calls in ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "e2e/tmux_session.h"

namespace kel::e2e {

// From the system/user selection screen's mode menu: Add, and each system/user
// (description, id) typed and accepted; ends in the empty add form.
void add_systems(const TmuxSession& s, std::initializer_list<std::pair<std::string_view, std::string_view>> systems);
// From the software selection screen's mode menu: Add, and the product and the
// nickname typed; ends on the category code.
void begin_new_package(const TmuxSession& s, std::string_view product, std::string_view nickname);
// In the software form, on the category code: a code not on file (the file is
// empty) opens the category form from the lookup; the new category is picked.
void new_category_through_lookup(const TmuxSession& s, std::string_view code, std::string_view description);
// Likewise on the publisher code, for a new publisher.
void new_publisher_through_lookup(const TmuxSession& s, std::string_view nickname, std::string_view name);
// From the software selection screen's mode menu: Change, the package under the
// bar, its nickname retyped and the form accepted; ends in the table on it.
void rename_package(const TmuxSession& s, std::string_view nickname);

}  // namespace kel::e2e
