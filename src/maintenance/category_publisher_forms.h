// The category and publisher forms. Like every entry form, each edits the record in
// its file's buffer as ACTION_CODE says (1 add, 2 change, 3 delete after
// confirmation, 5 inquire) and returns with ACTION_CODE 0 when it did the job,
// unchanged when the user left with Esc or Ctrl-Esc.
#pragma once

namespace kel::maintenance {

void SWCATE();  // a software category
void SWPUBE();  // a publisher

}  // namespace kel::maintenance
