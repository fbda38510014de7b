#pragma once
// The two database engines behind Database.
#include <memory>
#include <string>

#include "tools/publish/server/database.h"

namespace dv::publish::server {

std::unique_ptr<Database> openSqlite(const std::string& path, bool syncEachCommit, bool mayCreate);
std::unique_ptr<Database> openPostgres(const std::string& address);

}  // namespace dv::publish::server
