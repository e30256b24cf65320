#pragma once

namespace kel::shell {

// G_OPENFILES: opens (creates, rebuilds the keys of) the five data files.
void G_OPENFILES();

}  // namespace kel::shell
