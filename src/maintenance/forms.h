// The entry forms. Each edits the record in its file's buffer as ACTION_CODE says
// (1 add, 2 change, 3 delete after confirmation, 5 inquire) and returns with
// ACTION_CODE 0 when it did the job, unchanged when the user left with Esc or
// Ctrl-Esc.
#pragma once

namespace kel::maintenance {

void SWCATE();  // a software category
void SWPUBE();  // a publisher
void SWREGE();  // a software package, with F2 to the systems it is installed on
void SWUSEE();  // a system/user, with F2 to the software installed on it
// The same two forms without F2, opened from the lookups of the installation forms.
void SWREGES();
void SWUSEES();

}  // namespace kel::maintenance
