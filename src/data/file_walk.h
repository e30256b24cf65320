// Reading a data file record by record in one of its orders: the loop of every pass
// over a file. Each record is read into the file's buffer and handed to `each`,
// which may write it: a PUT that moves the record in the order, or an erase, does
// not disturb the walk (indexed_file.h: the position follows the record as read).
#pragma once

#include <functional>

#include "services/records/indexed_file.h"

namespace kel::data {

// NEXT, telling the end of the order from a failure: true when a record was read;
// false at the end (the error state then clear) or when the read failed (the error
// state says why).
bool read_next(records::IndexedFile& file);

// Reads the records after the file's sequential position (set by set, set_value or
// set_file just before) until `each` returns false or no record is left.
// True when the walk ran to the end (the error state then clear) or `each` stopped
// it (the error state as `each` left it); false, with the error state of the read,
// when a read failed.
bool walk_on(records::IndexedFile& file, const std::function<bool()>& each);

// The whole file in the order of `key` (records::kRecordOrder: by record number).
bool walk(records::IndexedFile& file, records::KeyId key, const std::function<bool()>& each);

}  // namespace kel::data
