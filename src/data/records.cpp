/*
 * Builds the layout table of each data file and the single file object bound to that file's global
 * buffer. Each accessor makes its object on the first call and returns the same one afterwards; a
 * file accessor asks for its own layout, so callers need no set-up order. Keys refer to fields by
 * position in the table, and callers refer to keys by position too, so the order of both lists
 * matters.
 */
#include "data/records.h"

#include <cstddef>

namespace kel::data {
namespace {

using records::FieldSpec;
using records::FieldType;
using records::KeySpec;
using records::Layout;

// The member pointer is unnamed because only its type is used: the compiler deduces N from it, so
// a Str<30> member gets a width of 30.
template <typename Record, size_t N>
FieldSpec text(std::string_view name, size_t offset, Str<N> Record::*) {
  return {name, FieldType::String, offset, N};
}
// The member's type picks between this overload and the next: 2 bytes for Short, 4 for Long.
template <typename Record>
FieldSpec number(std::string_view name, size_t offset, Short Record::*) {
  return {name, FieldType::Short, offset, 2};
}
template <typename Record>
FieldSpec number(std::string_view name, size_t offset, Long Record::*) {
  return {name, FieldType::Long, offset, 4};
}

// Each field is named, placed and sized from its member, so the table cannot drift
// from the record struct.
#define KEL_TEXT(R, F) text(#F, offsetof(R, F), &R::F)
#define KEL_NUMBER(R, F) number(#F, offsetof(R, F), &R::F)

}  // namespace

const Layout& cat_layout() {
  static const Layout l{"CAT", "SWCAT010.DAT", sizeof(CatRecord),
                        {KEL_TEXT(CatRecord, CATEGORY), KEL_TEXT(CatRecord, DESCRIPTION)},
                        {{"BY_CATEGORY", true, {0}}}};
  return l;
}

const Layout& pub_layout() {
  static const Layout l{"PUB", "SWPUB010.DAT", sizeof(PubRecord),
                        {KEL_TEXT(PubRecord, NICKNAME), KEL_TEXT(PubRecord, FULLNAME),
                         KEL_TEXT(PubRecord, ADDRESS1), KEL_TEXT(PubRecord, ADDRESS2),
                         KEL_TEXT(PubRecord, CITY), KEL_TEXT(PubRecord, STATE), KEL_TEXT(PubRecord, ZIP),
                         KEL_TEXT(PubRecord, SALES), KEL_TEXT(PubRecord, SUPPORT),
                         KEL_TEXT(PubRecord, FAXSUPPORT), KEL_TEXT(PubRecord, BBSYSTEM)},
                        {{"BY_NICKNAME", true, {0}}}};
  return l;
}

const Layout& reg_layout() {
  // Key parts count fields from 0, so 5 is AUTHOR and 10 is CATEGORY; a field inserted before them
  // shifts both. The keys must stay in the order of the REG_KEY constants.
  static const Layout l{"REG", "SWREG010.DAT", sizeof(RegRecord),
                        {KEL_TEXT(RegRecord, NICKNAME), KEL_TEXT(RegRecord, PRODUCT),
                         KEL_TEXT(RegRecord, VERSION), KEL_TEXT(RegRecord, LICENSE),
                         KEL_NUMBER(RegRecord, USERS), KEL_TEXT(RegRecord, AUTHOR),
                         KEL_TEXT(RegRecord, REGISTERNO), KEL_NUMBER(RegRecord, PURCHASEDATE),
                         KEL_NUMBER(RegRecord, PURCHASECOST), KEL_TEXT(RegRecord, VENDORID),
                         KEL_TEXT(RegRecord, CATEGORY)},
                        {{"BY_NICKNAME", true, {0}}, {"BY_AUTHOR", false, {5}}, {"BY_CATEGORY", false, {10}}}};
  return l;
}

const Layout& use_layout() {
  static const Layout l{"USE", "SWUSE010.DAT", sizeof(UseRecord),
                        {KEL_TEXT(UseRecord, SYSTEMID), KEL_TEXT(UseRecord, DESCRIPTION)},
                        {{"BY_SYSTEMID", true, {0}}}};
  return l;
}

const Layout& sbs_layout() {
  // Both keys hold the same pair in opposite order, so the installations of one package, or of one
  // system, lie together under the key that starts with it. The pass in owner_changes.cpp relies
  // on this when it stops at the first other id.
  static const Layout l{"SBS", "SWSBS010.DAT", sizeof(SbsRecord),
                        {KEL_TEXT(SbsRecord, SOFTWARE), KEL_TEXT(SbsRecord, SYSTEMID)},
                        {{"BY_SOFTWARE", true, {0, 1}}, {"BY_SYSTEMID", true, {1, 0}}}};
  return l;
}

#undef KEL_TEXT
#undef KEL_NUMBER

CatRecord CAT;
PubRecord PUB;
RegRecord REG;
UseRecord USE;
SbsRecord SBS;

records::IndexedFile& cat_file() {
  static records::IndexedFile f(cat_layout(), &CAT);
  return f;
}
records::IndexedFile& pub_file() {
  static records::IndexedFile f(pub_layout(), &PUB);
  return f;
}
records::IndexedFile& reg_file() {
  static records::IndexedFile f(reg_layout(), &REG);
  return f;
}
records::IndexedFile& use_file() {
  static records::IndexedFile f(use_layout(), &USE);
  return f;
}
records::IndexedFile& sbs_file() {
  static records::IndexedFile f(sbs_layout(), &SBS);
  return f;
}

std::array<records::IndexedFile*, 5> data_files() {
  // The places must match the FileSet bits: REG at index 2 is 1 << 2, which is kRegFile = 4.
  return {&cat_file(), &pub_file(), &reg_file(), &use_file(), &sbs_file()};
}

void close_all_files() {
  // The file objects are static and outlive the closing, so references to them stay valid.
  for (records::IndexedFile* f : {&cat_file(), &pub_file(), &reg_file(), &use_file(), &sbs_file()}) {
    f->close();
    f->clear();
  }
}

}  // namespace kel::data
