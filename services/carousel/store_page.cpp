/*
 * Turns a market name and the store ids of one edition into the address of its product page.
 * storePageAddress picks the id with storeIdFor, tests it with isPlainStoreId and only then puts
 * it behind the market's prefix. A market without a branch of its own gets the Android id and the
 * Google Play address.
 */
#include "services/carousel/store_page.h"

#include <algorithm>
#include <cctype>

#include "engine/encoding.h"

namespace dv::carousel {

bool isPlainStoreId(const std::string& id) {
    // The lambda takes unsigned char because isalnum is undefined for negative char values.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_';
    });
}

std::string storeIdFor(const std::string& market, const StoreLinks& links) {
    if (market == "windows") return links.windowsAppId;
    if (market == "apple") return links.iOSAppId;
    if (market == "nook") return links.nookAppEAN;
    return links.androidAppPackageName;
}

std::optional<std::string> storePageAddress(const std::string& market, const StoreLinks& links) {
    const std::string id = storeIdFor(market, links);
    // An empty id fails this test too, so an edition that the market does not have ends here.
    if (!isPlainStoreId(id)) return std::nullopt;
    // Plain ids need no escaping but for the dots, which the form escape would
    // turn into %2e; every store reads them as they are.
    std::string escaped;
    for (const char c : id) escaped += c == '.' ? std::string(".") : formEscape(std::string(1, c));
    if (market == "windows") return "ms-windows-store:navigate?appid=" + escaped;
    if (market == "apple") return "https://apps.apple.com/app/id" + escaped;
    if (market == "nook") return "https://www.barnesandnoble.com/w/?ean=" + escaped;
    if (market == "amazon") return "https://www.amazon.com/gp/mas/dl/android?p=" + escaped;
    if (market == "samsung") return "https://galaxystore.samsung.com/detail/" + escaped;
    return "https://play.google.com/store/apps/details?id=" + escaped;
}

}  // namespace dv::carousel
