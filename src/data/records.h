// The five data files: record images, keys, the global record buffers and the open
// files. A record struct is the exact byte image of its record; the layout tables
// tell the record services where each field lies and what the keys are.
#pragma once

#include <array>

#include "services/fixed_string.h"
#include "services/records/indexed_file.h"

namespace kel::data {

#pragma pack(push, 1)
struct CatRecord {  // software category codes, 32 bytes
  Str<2> CATEGORY;
  Str<30> DESCRIPTION;
};
struct PubRecord {  // publishers, 184 bytes
  Str<8> NICKNAME;
  Str<30> FULLNAME;
  Str<30> ADDRESS1;
  Str<30> ADDRESS2;
  Str<18> CITY;
  Str<2> STATE;
  Str<10> ZIP;
  Str<14> SALES;
  Str<14> SUPPORT;
  Str<14> FAXSUPPORT;
  Str<14> BBSYSTEM;
};
struct RegRecord {  // software packages, 97 bytes
  Str<8> NICKNAME;
  Str<30> PRODUCT;
  Str<10> VERSION;
  Str<1> LICENSE;
  Short USERS;
  Str<8> AUTHOR;
  Str<20> REGISTERNO;
  Long PURCHASEDATE;  // day number, 0 = none
  Long PURCHASECOST;  // whole amount
  Str<8> VENDORID;
  Str<2> CATEGORY;
};
struct UseRecord {  // systems and users, 38 bytes
  Str<8> SYSTEMID;
  Str<30> DESCRIPTION;
};
struct SbsRecord {  // installations: one package on one system/user, 16 bytes
  Str<8> SOFTWARE;
  Str<8> SYSTEMID;
};
#pragma pack(pop)

static_assert(sizeof(CatRecord) == 32);
static_assert(sizeof(PubRecord) == 184);
static_assert(sizeof(RegRecord) == 97);
static_assert(sizeof(UseRecord) == 38);
static_assert(sizeof(SbsRecord) == 16);

// Keys, by their index in the file's layout.
namespace CAT_KEY { constexpr records::KeyId BY_CATEGORY = 0; }
namespace PUB_KEY { constexpr records::KeyId BY_NICKNAME = 0; }
namespace REG_KEY {
constexpr records::KeyId BY_NICKNAME = 0;
constexpr records::KeyId BY_AUTHOR = 1;
constexpr records::KeyId BY_CATEGORY = 2;
}  // namespace REG_KEY
namespace USE_KEY { constexpr records::KeyId BY_SYSTEMID = 0; }
namespace SBS_KEY {
constexpr records::KeyId BY_SOFTWARE = 0;
constexpr records::KeyId BY_SYSTEMID = 1;
}  // namespace SBS_KEY

const records::Layout& cat_layout();
const records::Layout& pub_layout();
const records::Layout& reg_layout();
const records::Layout& use_layout();
const records::Layout& sbs_layout();

// The global record buffers, one per file: CAT.CATEGORY is CAT:CATEGORY.
extern CatRecord CAT;
extern PubRecord PUB;
extern RegRecord REG;
extern UseRecord USE;
extern SbsRecord SBS;

// The files, bound to their buffers and to their DOS names in the current
// directory. They are opened once by the start of the program and stay open.
records::IndexedFile& cat_file();
records::IndexedFile& pub_file();
records::IndexedFile& reg_file();
records::IndexedFile& use_file();
records::IndexedFile& sbs_file();

// The five files in the order they are opened: CAT, PUB, REG, USE, SBS.
std::array<records::IndexedFile*, 5> data_files();

// Some of the five files, one bit each by their place in data_files(): what a
// command that needs only some of them opens.
using FileSet = unsigned;
inline constexpr FileSet kCatFile = 1, kPubFile = 2, kRegFile = 4, kUseFile = 8, kSbsFile = 16;
inline constexpr FileSet kAllFiles = kCatFile | kPubFile | kRegFile | kUseFile | kSbsFile;

// Closes all five files and clears the buffers (tests start each case afresh).
void close_all_files();

}  // namespace kel::data
