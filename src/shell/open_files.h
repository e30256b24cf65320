#pragma once

namespace kel::shell {

// G_OPENFILES: opens (creates, rebuilds the keys of) the five data files, and
// finishes a change of a record with its installations left unfinished
// (data/owner_changes.h).
void G_OPENFILES();

}  // namespace kel::shell
