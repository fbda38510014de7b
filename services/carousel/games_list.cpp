/*
 * Turns an XML index into the list of games the carousel can show. loadGamesList picks the index
 * file from the settings, passes each child of its root through readGameEntry, drops entries it
 * cannot use and adds the path of the icon. The index and the icons are located from the same
 * settings, so both come from the resources or both from one package folder. Nothing is kept
 * between calls.
 */
#include "services/carousel/games_list.h"

#include "engine/device.h"
#include "engine/files.h"
#include "engine/logger.h"
#include "engine/xml_reader.h"

namespace dv::carousel {

namespace {

// A name in the language wins; English is taken while nothing has been chosen;
// a text without a language is never taken.
void chooseLocalised(const XmlElement& element, const std::string& lang, std::string& text,
                     bool& chosen) {
    // With "de" wanted and the texts in the order en, de, fr, English is taken first, German
    // replaces it and French is ignored. In the order de, en the German text stays, because chosen
    // is already set. If neither language occurs, the text is left as it was.
    const auto it = element.attributes.find("lang");
    if (it == element.attributes.end()) return;
    if (it->second == lang) {
        text = element.value;
        chosen = true;
    } else if (it->second == "en" && !chosen) {
        text = element.value;
        chosen = true;
    }
}

// A missing attribute and an empty one look the same to the caller.
std::string attribute(const XmlElement& element, const std::string& name) {
    const auto it = element.attributes.find(name);
    return it == element.attributes.end() ? std::string() : it->second;
}

StoreIdentity readLinks(const XmlElement& link) {
    StoreIdentity links;
    for (const XmlElement& id : link.children) {
        if (id.name == "iOSAppId") links.iOSAppId = id.value;
        else if (id.name == "androidAppPackageName") links.androidAppPackageName = id.value;
        else if (id.name == "nookAppEAN") links.nookAppEAN = id.value;
        else if (id.name == "windowsAppId") links.windowsAppId = id.value;
    }
    return links;
}

// An icon name must stay inside the list's folder.
bool isPlainFileName(const std::string& name) {
    // Both kinds of slash are refused on every platform. "." and ".." contain neither, so they
    // need tests of their own.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

std::filesystem::path listFile(const Files& files, const DeviceInfo& device,
                               const CarouselSettings& settings) {
    if (settings.usesBuiltInList()) return files.resource("carousel/games.xml");
    return storageDirectory(files, device, settings) / settings.CAROUSEL_ID / "index.xml";
}

std::string pictureOf(const Files& files, const DeviceInfo& device,
                      const CarouselSettings& settings, const std::string& img) {
    // The built-in form is a name relative to the resources, while a package gives the full path
    // of the file, which is what the carousel's icon check opens.
    if (settings.usesBuiltInList()) return "carousel/" + img;
    return (storageDirectory(files, device, settings) / settings.CAROUSEL_ID / img).string();
}

}  // namespace

// Only an absent MARKET falls back; one that is set but empty is returned as it is.
std::string effectiveMarket(const DeviceInfo& device, const CarouselSettings& settings) {
    return settings.MARKET ? *settings.MARKET : device.market;
}

std::filesystem::path storageDirectory(const Files& files, const DeviceInfo& device,
                                       const CarouselSettings& settings) {
    return effectiveMarket(device, settings) == "apple" ? files.cachesDir() : files.documentsDir();
}

CarouselGame readGameEntry(const XmlElement& entry, const std::string& lang) {
    CarouselGame game;
    // Tracked separately, so a game may show its title in the player's language and its
    // description in English.
    bool titleChosen = false, descriptionChosen = false;
    for (const XmlElement& e : entry.children) {
        if (e.name == "title") chooseLocalised(e, lang, game.title, titleChosen);
        else if (e.name == "description") chooseLocalised(e, lang, game.description, descriptionChosen);
        else if (e.name == "img") game.img = e.value;
        else if (e.name == "shortcode") game.shortcode = e.value;
        else if (e.name == "business") {
            // The element's presence is enough here; a type other than "trial" leaves trial false,
            // and the showcase then offers the next part instead of full and lite editions.
            game.hasBusiness = true;
            game.trial = attribute(e, "type") == "trial";
        } else if (e.name == "link") {
            (attribute(e, "type") == "lite" ? game.lite : game.full) = readLinks(e);
        }
    }
    return game;
}

bool isOwnEntry(const CarouselGame& game, const CarouselSettings& settings) {
    // Without the test for an empty code, a game that set none would claim every entry lacking a
    // shortcode as its own.
    return !settings.GAME_SHORTCODE.empty() && settings.GAME_SHORTCODE == game.shortcode;
}

std::optional<std::vector<CarouselGame>> loadGamesList(const Files& files, const XmlReader& xml,
                                                       const DeviceInfo& device,
                                                       const CarouselSettings& settings,
                                                       const Logger& log, bool keepOwnEntry) {
    const std::filesystem::path file = listFile(files, device, settings);
    const std::optional<XmlElement> root = xml.readFile(file);
    // An unreadable file gives nullopt, whereas a readable one without usable entries gives an
    // empty list.
    if (!root) {
        log.line("CAROUSEL: cannot read the games list " + file.filename().string() +
                 (settings.usesBuiltInList() ? std::string(" of the built-in list")
                                             : " of package " + settings.CAROUSEL_ID));
        return std::nullopt;
    }
    std::vector<CarouselGame> games;
    for (const XmlElement& entry : root->children) {
        CarouselGame game = readGameEntry(entry, settings.CAROUSEL_LANG);
        // Tested before the icon name, so an own entry that is left out is never logged as
        // skipped.
        if (!keepOwnEntry && isOwnEntry(game, settings)) continue;
        if (!isPlainFileName(game.img)) {
            log.line("CAROUSEL: skipping game '" + game.shortcode + "': icon name '" + game.img +
                     "' is not a plain file name");
            continue;
        }
        // Built only after the name has passed, since img is joined to the folder's path
        // unchanged.
        game.picture = pictureOf(files, device, settings, game.img);
        games.push_back(std::move(game));
    }
    return games;
}

}  // namespace dv::carousel
