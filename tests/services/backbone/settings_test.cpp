#include <gtest/gtest.h>

#include <string>

#include "support/backbone_recipes.h"
#include "services/backbone/backbone_settings.h"

namespace dv::backbone {
namespace {

std::optional<BackboneSettings> read(const std::string& toml, std::string* error) {
    std::string why;
    const auto settings = Settings::parse(toml, &why);
    EXPECT_TRUE(settings) << why;
    return readBackboneSettings(*settings, error);
}

TEST(BackboneSettings, ReadsTheRecipesAndDefaults) {
    std::string error;
    const auto s = read(test::kTestRecipeToml, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->configKey.leading, "abcdefghijkl");
    EXPECT_EQ(s->dataKey.positions, (std::array<int, 6>{32, 1, 16, 2, 31, 3}));
    EXPECT_TRUE(s->callHome);
    EXPECT_EQ(s->maxPackageBytes, 16u << 20);
    EXPECT_EQ(s->maxConfigBytes, 64u << 10);
    EXPECT_EQ(s->maxPackageEntries, 1000u);
    EXPECT_EQ(s->maxPackageFiles, 2000u);
    EXPECT_EQ(s->maxIndexBytes, 1u << 20);
    const auto set = read("[server]\nmax_config_bytes = 100\nmax_package_entries = 7", &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->maxConfigBytes, 100u);
    EXPECT_EQ(set->maxPackageEntries, 7u);
    EXPECT_EQ(s->baseUrl, "");  // no server unless one is set
}

TEST(BackboneSettings, BaseUrlIsNothingOrAPlainAddressEndingInASlash) {
    const std::string form = "settings: server.base_url must be an http or https address ending in \"/\"";
    const std::string plain =
        "settings: server.base_url must be a plain scheme://host[:port]/path/ address, with no "
        "query, fragment, credentials or spaces";
    struct Case {
        std::string url, message;  // "" when accepted
    };
    const Case cases[] = {
        {"", ""},
        {"https://games.example.com/backbone/", ""},
        {"HTTPS://Games.Example.com:8443/a/b/", ""},
        {"http://127.0.0.1:8765/backbone/", ""},
        {"http://[::1]:9000/", ""},
        {"https://example.org/backbone", form},
        {"ftp://example.org/", form},
        {"example.org/backbone/", form},
        {"https://example.org/backbone/#x/", plain},
        {"https://example.org/backbone/?x=/", plain},
        {"https://example.org/callhome.php?to=/", plain},
        {"https://user:secret@example.org/backbone/", plain},
        {"https://example.org:0/backbone/", plain},
        {"https://example.org:99999/backbone/", plain},
        {"https://example.org:/backbone/", plain},
        {"https:///backbone/", plain},
        {"https://exa mple.org/backbone/", plain},
        {"https://[::1/backbone/", plain},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto s = read("[server]\nbase_url = \"" + c.url + "\"", &error);
        EXPECT_EQ(s.has_value(), c.message.empty()) << c.url;
        EXPECT_EQ(error, c.message) << c.url;
        if (s) {
            EXPECT_EQ(s->baseUrl, c.url);
        }
    }
}

TEST(BackboneSettings, MalformedValuesNameTheKeyAndItsForm) {
    struct Case {
        std::string toml, message;
    };
    const std::string positions =
        "settings: server.config_key.positions must be an array of six distinct integers "
        "from 1 to 32";
    const Case cases[] = {
        {"[server.config_key]\nsalt_leading = \"short\"",
         "settings: server.config_key.salt_leading must be 12 letters and digits"},
        {"[server.config_key]\nsalt_leading = \"abcdefghijk-\"",
         "settings: server.config_key.salt_leading must be 12 letters and digits"},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = \"x\"",
         "settings: server.config_key.salt_trailing must be 16 letters and digits"},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = "
         "\"0123456789ABCDEF\"\npositions = [1, 2, 3, 4, 5]",
         positions},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = "
         "\"0123456789ABCDEF\"\npositions = [1, 2, 3, 4, 5, 5]",
         positions},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = "
         "\"0123456789ABCDEF\"\npositions = [0, 2, 3, 4, 5, 6]",
         positions},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = "
         "\"0123456789ABCDEF\"\npositions = [1, 2, 3, 4, 5, 33]",
         positions},
        {"[server.config_key]\nsalt_leading = \"abcdefghijkl\"\nsalt_trailing = "
         "\"0123456789ABCDEF\"\npositions = [1, 2, 3, 4, 5, 6, 7]",
         positions},
        {"[server.data_key]\nsalt_leading = \"abcdefgh\"",
         "settings: server.data_key.salt_leading must be 7 letters and digits"},
        {"[server]\ncall_home = \"yes\"", "settings: server.call_home must be true or false"},
        {"[server]\nmax_package_bytes = 0",
         "settings: server.max_package_bytes must be a positive whole number of bytes"},
        {"[server]\nmax_config_bytes = \"big\"",
         "settings: server.max_config_bytes must be a positive whole number of bytes"},
        {"[server]\nmax_package_entries = -5",
         "settings: server.max_package_entries must be a positive whole number of entries"},
        {"[server]\nmax_package_files = 0",
         "settings: server.max_package_files must be a positive whole number of files"},
        {"[server]\nmax_index_bytes = 2.5",
         "settings: server.max_index_bytes must be a positive whole number of bytes"},
        {"[server]\nmax_package_bytes = [1]",
         "settings: server.max_package_bytes must be a positive whole number of bytes"},
        {"[server.max_package_files]\ncount = 5",
         "settings: server.max_package_files must be a positive whole number of files"},
        {"[server]\nmax_entry_depth = [8]",
         "settings: server.max_entry_depth must be a positive whole number of folders"},
        {"[server]\nmax_entry_name_bytes = 0",
         "settings: server.max_entry_name_bytes must be a positive whole number of bytes"},
        {"[server]\ncall_home = [true]",
         "settings: server.call_home must be one value, not an array or table"},
        {"[server]\nbase_url = [\"https://a.example/\"]",
         "settings: server.base_url must be one value, not an array or table"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(read(c.toml, &error)) << c.toml;
        EXPECT_EQ(error, c.message) << c.toml;
    }
}

TEST(BackboneSettings, ErrorsNeverCarryTheSalts) {
    std::string error;
    EXPECT_FALSE(read("[server.config_key]\nsalt_leading = \"secretsecret\"\nsalt_trailing = "
                      "\"tooshort\"",
                      &error));
    EXPECT_EQ(error.find("secret"), std::string::npos);
    EXPECT_EQ(error.find("tooshort"), std::string::npos);
}

TEST(ServerUrl, PlainHttpOnlyToThisMachine) {
    struct Case {
        const char* url;
        bool usable;
    };
    const Case cases[] = {
        {"https://publisher.example/backbone/", true},
        {"http://127.0.0.1:8080/backbone/", true},
        {"http://localhost/backbone/", true},
        {"http://[::1]:9000/backbone/", true},
        {"HTTP://LOCALHOST/backbone/", true},
        {"http://publisher.example/backbone/", false},
        {"http://127.0.0.1.evil.example/backbone/", false},
        {"http://localhost@evil.example/backbone/", false},
        {"http://[::2]/backbone/", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(isUsableServerUrl(c.url, &why), c.usable) << c.url;
        EXPECT_EQ(why.empty(), c.usable) << c.url;
    }
}

}  // namespace
}  // namespace dv::backbone
