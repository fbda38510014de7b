/*
 * Covers the choice of a store page address from a market name and a set of app ids, and the
 * reading of an image's pixel size from its file. The address tests start from one identity whose
 * ids all differ, so a market that picks the wrong id shows up as a wrong address. Unusable input
 * gives nullopt in both areas.
 */
#include <gtest/gtest.h>

#include "engine/image_size.h"
#include "engine/store_pages.h"

namespace dv {
namespace {

StoreIdentity identity() {
    StoreIdentity id;
    id.iOSAppId = "123456789";
    id.nookAppEAN = "2940000000001";
    id.androidAppPackageName = "com.quillmere.app";
    id.windowsAppId = "9NBLGGH4R315";
    return id;
}

TEST(StorePages, EachMarketOpensItsOwnStoreWithItsOwnId) {
    // An empty rate stands for a market without a review page of its own, where storeRatePage must
    // give the product page.
    struct Case { std::string market, product, rate; };
    const std::vector<Case> cases{
        {"apple", "https://apps.apple.com/app/id123456789",
         "https://apps.apple.com/app/id123456789?action=write-review"},
        {"google", "https://play.google.com/store/apps/details?id=com.quillmere.app", ""},
        {"none", "https://play.google.com/store/apps/details?id=com.quillmere.app", ""},
        {"amazon", "https://www.amazon.com/gp/mas/dl/android?p=com.quillmere.app", ""},
        {"samsung", "https://galaxystore.samsung.com/detail/com.quillmere.app", ""},
        {"nook", "https://www.barnesandnoble.com/s/2940000000001", ""},
        {"windows", "ms-windows-store:navigate?appid=9NBLGGH4R315",
         "ms-windows-store:review?appid=9NBLGGH4R315"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storeProductPage(c.market, identity()), c.product) << c.market;
        EXPECT_EQ(storeRatePage(c.market, identity()), c.rate.empty() ? c.product : c.rate)
            << c.market;
    }
}

TEST(StorePages, MissingOrMalformedIdsGiveNoAddress) {
    // Characters such as & or / would change the meaning of the address they are put into. NOT_SET
    // is the text Settings::get returns for a missing key, so an id nobody configured must not end
    // up in a link.
    for (const char* bad : {"", "NOT_SET", "com.x&u=evil", "com/x", "id 1", "a\"b", "ü"}) {
        StoreIdentity id = identity();
        id.androidAppPackageName = bad;
        EXPECT_EQ(storeProductPage("google", id), std::nullopt) << bad;
        EXPECT_EQ(storeRatePage("google", id), std::nullopt) << bad;
    }
    EXPECT_TRUE(isPlainStoreId("com.Quill_mere.app2"));
}

TEST(ImageSize, ReadsPngAndJpegHeadersAndRefusesOtherFiles) {
    const auto resources = std::filesystem::path(DUSTVALE_RESOURCE_DIR);
    const auto splash = imagePixelSize(resources / "core" / "splash.jpg");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->width, 1024);
    EXPECT_EQ(splash->height, 640);
    const auto png = imagePixelSize(resources / "core" / "loading.png");
    ASSERT_TRUE(png);
    EXPECT_GT(png->width, 0);
    EXPECT_EQ(imagePixelSize(resources / "messages" / "en.txt"), std::nullopt);
    EXPECT_EQ(imagePixelSize(resources / "no such file.png"), std::nullopt);
}

}  // namespace
}  // namespace dv
