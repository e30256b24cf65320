#include "reports/viewer.h"

namespace kel::reports {

void VIEW_(std::string_view) {}  // placeholder until the viewer lands

}  // namespace kel::reports
