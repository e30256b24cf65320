// The viewer's help window: a pop-up over the viewer that lists its keys; any key
// closes it and the screen under it comes back.
#pragma once

namespace kel::reports::viewer {

void show_help();

}  // namespace kel::reports::viewer
