#pragma once
// The stores' own pages for an app: the product page and the rating page, as the
// desktop can open them in the browser (or, on the Windows market, through the
// store's own link scheme).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// The stores a build can target, as the game names them ("none": no store at all).
inline const std::vector<std::string> kMarkets{"apple", "google", "amazon", "nook", "samsung", "windows", "none"};

// One app's identities in the stores.
struct StoreIdentity {
    std::string iOSAppId;               // Apple store app id, digits
    std::string nookAppEAN;             // Nook store EAN, digits
    std::string androidAppPackageName;  // reverse-domain name, for the Android stores
    std::string windowsAppId;           // Windows store id
    std::vector<std::string> supportedAndroidStores{"google", "samsung", "amazon", "nook"};
};

// Letters, digits, dots and underscores only, and not empty: ids read from
// downloaded packages must pass this before an address is built from them.
bool isPlainStoreId(std::string_view id);

// Address of the app's page in the market's store, or nullopt when the identity
// has no usable id for that market. "none" and unknown markets use the Android
// package name, as the Google store does.
std::optional<std::string> storeProductPage(const std::string& market,
                                            const StoreIdentity& identity);
// Address where the player rates the app (the product page where the store has no
// separate one).
std::optional<std::string> storeRatePage(const std::string& market,
                                         const StoreIdentity& identity);

}  // namespace dv
