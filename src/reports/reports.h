// The eleven reports. Each asks for its destination and runs the report frame.
#pragma once

namespace kel::reports {

// File listings.
void SWCATL();
void SWPUBL();
void SWREGL();
void SWUSEL();
// Special reports.
void SWSUPLS();  // Software Support Listing by Software
void SWSUPLU();  // Software Support Listing by System/Users
void SWREGRP();  // Software by Publishers
void SWUSERU();  // Software by System/Users
void SWREGRC();  // Software by Categories
void SWUSERS();  // System/Users by Software
void SWREGRV();  // Software Valuation Listing

}  // namespace kel::reports
