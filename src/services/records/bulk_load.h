// Writing a new data file in one go, for large generated data sets (benchmarks):
// the records go in inside one transaction with the journal and syncing off, and the
// keys are built once at the end. A crash while loading leaves a file to be thrown
// away; the program itself never loads this way.
#pragma once

#include <functional>
#include <string>

#include "services/records/indexed_file.h"

namespace kel::records {

// Creates `path` (replacing it) and fills it with the records `next` writes into
// the image it is given, until it returns false. The file is closed afterwards and
// opens like any other. Sets the error state.
void bulk_load(const Layout& layout, const std::string& path, const std::function<bool(char* image)>& next);

}  // namespace kel::records
