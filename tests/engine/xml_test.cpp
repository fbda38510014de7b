#include <gtest/gtest.h>

#include <string>

#include "engine/backend/pugixml_reader.h"
#include "engine/files.h"
#include "engine/xml_reader.h"
#include "support/temp_dir.h"

namespace dv {
namespace {

// The two img elements differ on purpose: one has its text padded by line breaks, the other wraps
// markup characters in CDATA.
constexpr const char* kIndex = R"(<?xml version="1.0" encoding="UTF-8"?>
<news version="2">
  <article id="a1">
    <img>
      first.png
    </img>
    <title lang="en">Fish &amp; Chips</title>
    <img><![CDATA[second <b>.png]]></img>
  </article>
  <!-- a comment is not an element -->
  <article id="a2"/>
</news>
)";

TEST(XmlReader, BuildsTreeWithAttributesValuesAndOrderedChildren) {
    const auto root = parseXml(kIndex);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "news");
    EXPECT_EQ(root->attributes.at("version"), "2");
    ASSERT_EQ(root->children.size(), 2u);

    const XmlElement& first = root->children[0];
    EXPECT_EQ(first.attributes.at("id"), "a1");
    ASSERT_EQ(first.children.size(), 3u);
    EXPECT_EQ(first.children[0].value, "first.png");  // indentation is not part of it
    EXPECT_EQ(first.children[1].name, "title");
    EXPECT_EQ(first.children[1].value, "Fish & Chips");
    EXPECT_EQ(first.children[2].value, "second <b>.png");
    EXPECT_TRUE(root->children[1].children.empty());
}

TEST(XmlReader, ChildLookupByName) {
    const auto root = parseXml(kIndex);
    ASSERT_TRUE(root);
    const XmlElement& article = root->children[0];
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(article.child("img"), nullptr);
    EXPECT_EQ(article.child("img")->value, "first.png");  // the first of several
    EXPECT_EQ(article.child("missing"), nullptr);
    const auto images = article.childrenNamed("img");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1]->value, "second <b>.png");
    EXPECT_TRUE(article.childrenNamed("IMG").empty());  // names are case-sensitive
}

TEST(XmlReader, ValueJoinsTextAroundChildElements) {
    const auto root = parseXml("<p>one <b>bold</b> two</p>");
    ASSERT_TRUE(root);
    // Only the element's own text is joined: "one " and " two" meet where the child stood, which
    // leaves two spaces.
    EXPECT_EQ(root->value, "one  two");
    EXPECT_EQ(root->children.at(0).value, "bold");
}

TEST(XmlReader, MalformedInputGivesNothing) {
    // A document needs exactly one root element, so blank text, a lone declaration and two roots
    // side by side fail alike.
    const char* cases[] = {
        "",
        "   \n",
        "plain text",
        "<?xml version=\"1.0\"?>",
        "<a>",
        "<a></b>",
        "<a x=1/>",
        "<a x=\"1\" x=\"2\"/>",
        "<a><b></a></b>",
        "<a/><b/>",             // two roots
        "<a>\x01</a",
    };
    for (const char* text : cases) EXPECT_FALSE(parseXml(text)) << '"' << text << '"';
}

TEST(XmlReader, NestingIsBoundedAndDeeperInputIsUnreadable) {
    // nested(2) gives <a><a></a></a>. The text is well formed at each depth, so a refusal can come
    // only from the depth limit.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    // The root counts as a level: 64 nested elements are still read, 65 are not.
    EXPECT_TRUE(parseXml(nested(64)));
    EXPECT_FALSE(parseXml(nested(65)));
    EXPECT_FALSE(parseXml(nested(100000)));  // once deep enough to overflow the stack
}

TEST(XmlReader, ReadsFilesAndRefusesMissingOrBrokenOnes) {
    test::TempDir dir;
    // The bytes EF BB BF are a UTF-8 byte order mark, which must not keep the root from being
    // read.
    ASSERT_TRUE(Files::writeAtomic(dir / "index.xml", "\xEF\xBB\xBF<root><img>x.png</img></root>"));
    ASSERT_TRUE(Files::writeAtomic(dir / "broken.xml", "<root><img>x.png</root>"));
    const auto root = readXmlFile(dir / "index.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->child("img")->value, "x.png");
    EXPECT_FALSE(readXmlFile(dir / "broken.xml"));
    EXPECT_FALSE(readXmlFile(dir / "missing.xml"));
    // The directory exists but is no file to read, and gives nothing just as a missing file does.
    EXPECT_FALSE(readXmlFile(dir.path()));
}

}  // namespace
}  // namespace dv
