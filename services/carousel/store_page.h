#pragma once
// Addresses of a game's page in the stores, built only from plain store ids.
#include <optional>
#include <string>

#include "services/carousel/games_list.h"

namespace dv::carousel {

// Letters, digits, dots and underscores only: an id that can be put into an
// address as it stands.
bool isPlainStoreId(const std::string& id);

// The id of the edition that the market sells ("" when it has none): the Windows
// id on "windows", the Apple id on "apple", the EAN on "nook", the Android package
// name on every other market.
std::string storeIdFor(const std::string& market, const StoreLinks& links);

// The store page of that id on the market ("ms-windows-store:" on "windows", the
// store's web page elsewhere); nullopt when the edition is not in this store or
// its id is not a plain store id.
std::optional<std::string> storePageAddress(const std::string& market, const StoreLinks& links);

}  // namespace dv::carousel
