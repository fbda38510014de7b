/*
 * Builds the address of an app's product or rating page from the market's name and the app's ids.
 * Both go through idFor, which picks the id for the market and refuses one that is unset or holds
 * other than plain characters, so no address is built around it. The rating page is derived from
 * the product page and fails whenever that does.
 */
#include "engine/store_pages.h"

#include <algorithm>
#include <cctype>

#include "engine/encoding.h"

namespace dv {
namespace {

// "NOT_SET" is what Settings::get gives by default for a missing key. It has to be refused here,
// as its letters and underscore would pass isPlainStoreId.
bool isSet(const std::string& id) { return !id.empty() && id != "NOT_SET"; }

// The id the market's store knows the app by, checked and escaped.
std::optional<std::string> idFor(const std::string& market, const StoreIdentity& identity) {
    const std::string* id = &identity.androidAppPackageName;
    if (market == "apple") id = &identity.iOSAppId;
    else if (market == "nook") id = &identity.nookAppEAN;
    else if (market == "windows") id = &identity.windowsAppId;
    if (!isSet(*id) || !isPlainStoreId(*id)) return std::nullopt;
    return percentEncode(*id);
}

}  // namespace

bool isPlainStoreId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        // isalnum is undefined for negative values, which a plain char may hold for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(ch);
        return std::isalnum(c) || c == '.' || c == '_';
    });
}

std::optional<std::string> storeProductPage(const std::string& market,
                                            const StoreIdentity& identity) {
    const auto id = idFor(market, identity);
    if (!id) return std::nullopt;
    if (market == "apple") return "https://apps.apple.com/app/id" + *id;
    if (market == "nook") return "https://www.barnesandnoble.com/s/" + *id;
    if (market == "windows") return "ms-windows-store:navigate?appid=" + *id;
    if (market == "amazon") return "https://www.amazon.com/gp/mas/dl/android?p=" + *id;
    if (market == "samsung") return "https://galaxystore.samsung.com/detail/" + *id;
    return "https://play.google.com/store/apps/details?id=" + *id;
}

std::optional<std::string> storeRatePage(const std::string& market,
                                         const StoreIdentity& identity) {
    const auto page = storeProductPage(market, identity);
    if (!page) return std::nullopt;
    if (market == "apple") return *page + "?action=write-review";
    // The id can be dereferenced unchecked: the product page was built from the same arguments, so
    // idFor has already succeeded.
    if (market == "windows") return "ms-windows-store:review?appid=" + *idFor(market, identity);
    return page;
}

}  // namespace dv
