// The package XML reader: names, attributes, references, and refusal of malformed or hostile text.
#include "kit/OdError.h"
#include "kit/dwf/DwfXml.h"
#include <gtest/gtest.h>

namespace {
std::unique_ptr<DwfXmlElement> parse(const std::string& s) { return odParseDwfXml(s.data(), s.size()); }
}  // namespace

TEST(DwfXml, ElementsAttributesAndText) {
  auto root = parse(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><!DOCTYPE x [<!ENTITY a \"b\">]>"
      "<dwf:Manifest a='1' dwf:href=\"x&amp;y&#65;&#x42;&lt;\"><dwf:Sections><dwf:Section name=\"s1\"/>"
      "<dwf:Section name=\"s2\">t&gt;<![CDATA[<raw>]]></dwf:Section></dwf:Sections></dwf:Manifest>");
  EXPECT_EQ(root->name, "dwf:Manifest");
  EXPECT_EQ(root->localName(), "Manifest");
  EXPECT_EQ(root->attributeOr("a"), "1");
  EXPECT_EQ(root->attributeOr("href"), "x&yAB<");  // by local name
  EXPECT_EQ(root->attributeOr("missing", "dflt"), "dflt");
  auto sections = root->firstChild("Sections")->childrenNamed("Section");
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1]->attributeOr("name"), "s2");
  EXPECT_EQ(sections[1]->text, "t><raw>");
  EXPECT_EQ(parse("<a>&#233;</a>")->text, "\xC3\xA9");
}

TEST(DwfXml, RefusesMalformedAndHostileText) {
  const char* cases[] = {
      "",                          // nothing
      "<a>",                       // not closed
      "<a></b>",                   // mismatched end tag
      "<a x=1/>",                  // unquoted value
      "<a x=\"1/>",                // unterminated value
      "<a>&bogus;</a>",            // unknown entity
      "<a>&#0;</a>",               // invalid character
      "<a>&#x110000;</a>",         // out of range
      "<a/><b/>",                  // two roots
      "text<a/>",                  // text outside
      "<a><!-- open</a>",          // unterminated comment
  };
  for (const char* c : cases) EXPECT_THROW(parse(c), OdError) << c;
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<d>";
  EXPECT_THROW(parse(deep), OdError);
  DwfXmlLimits few;
  few.maxElements = 3;
  std::string wide = "<r><a/><a/><a/><a/></r>";
  EXPECT_THROW(odParseDwfXml(wide.data(), wide.size(), few), OdError);
}
