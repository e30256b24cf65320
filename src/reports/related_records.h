// The related records a report prints beside the file it walks (a package's
// publisher, an installation's system/user), looked up by the codes that refer to
// them, and the texts derived from them.
#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "data/records.h"
#include "reports/report_block.h"
#include "services/records/indexed_file.h"

namespace kel::reports {

// The fields of a looked-up record that a report prints, as views of them in the
// file's record buffer (Str::view()); none: the whole record. A lookup that names
// them leaves only them in the buffer, every other field cleared, and remembers no
// more of each answer: a report printing the product of each of 10^6 packages
// keeps 80 MB of answers rather than 214 MB.
using KeptFields = std::initializer_list<std::string_view>;

// GET of a related record into `buffer` (the file's record buffer) by the key value
// set in it; a record that is not on file leaves the buffer cleared, so its fields
// print blank. The error state is that of the GET.
//
// A report looks up the same publishers and categories over and over: the answers
// of one report run are remembered (in a fixed amount of memory per file and key,
// at most 256 MiB), so that a repeated lookup costs a copy instead of a read.
void look_up(records::IndexedFile& file, records::KeyId key, void* buffer, KeptFields kept = {});
// Forgets the remembered answers: every report run starts from the files. Once a
// run has looked up a good share of a file's records, the rest are read ahead in
// record order, which costs far less than reading them one by one by key; never
// those of `walked`, the file the report walks, whose position it keeps. A walk of
// `every_record_looks_up` records (0 when a filter may pass only some of them)
// reads a looked-up file that holds no more records than the walk ahead at the
// first lookup it does not answer, only the fields its lookups keep.
void forget_lookups(const records::IndexedFile& walked, int64_t every_record_looks_up);

// The related records the reports print, each read into its global buffer by the
// code or nickname that refers to it (cleared when it is not on file).
void look_up_category(std::string_view code, KeptFields kept = {});       // CAT by CAT:BY_CATEGORY
void look_up_publisher(std::string_view nickname, KeptFields kept = {});  // PUB by PUB:BY_NICKNAME
void look_up_package(std::string_view nickname, KeptFields kept = {});    // REG by REG:BY_NICKNAME
void look_up_system(std::string_view system_id, KeptFields kept = {});    // USE by USE:BY_SYSTEMID
// The remembered answer of such a lookup that is to come, brought into the cache
// while the report works on (a report over 10^7 installations: 0.91x).
void prefetch_publisher(std::string_view nickname);
void prefetch_package(std::string_view nickname);
void prefetch_system(std::string_view system_id);
// A report's `ahead` hook (report_frame.h): the code in `field` of the record of
// the walk read ahead (an image of a `Walked`), whose lookup `prefetch` brings
// into the cache.
template <class Walked, size_t N>
std::function<void(const char*)> prefetching(Str<N> Walked::*field, void (*prefetch)(std::string_view)) {
  static_assert(std::is_trivially_copyable_v<Walked>);
  return [field, prefetch](const char* coming) {
    Walked record;
    std::memcpy(&record, coming, sizeof record);
    prefetch((record.*field).view());
  };
}

// The licence text of the package in the REG buffer when the block is written, 5
// wide.
Slot package_licence(int line, int col);

}  // namespace kel::reports
