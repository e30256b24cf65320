#include "maintenance/installation_sides.h"

#include "data/records.h"
#include "services/records/error_state.h"

namespace kel::maintenance {

std::string read_system_description() {
  data::USE.SYSTEMID = data::SBS.SYSTEMID;
  data::use_file().get(data::USE_KEY::BY_SYSTEMID);
  if (records::errorcode() != records::kOk) data::use_file().clear();
  return data::USE.DESCRIPTION.str();
}

std::string read_software_product() {
  data::REG.NICKNAME = data::SBS.SOFTWARE;
  data::reg_file().get(data::REG_KEY::BY_NICKNAME);
  if (records::errorcode() != records::kOk) data::reg_file().clear();
  return data::REG.PRODUCT.str();
}

}  // namespace kel::maintenance
