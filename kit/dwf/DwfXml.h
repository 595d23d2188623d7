// A small XML reader for package manifests and section descriptors: elements, attributes, text and the
// predefined and numeric character references. Depth, element count and input size are bounded.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct DwfXmlElement {
  std::string name;  // qualified, e.g. "dwf:Section"
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded, UTF-8
  std::vector<std::unique_ptr<DwfXmlElement>> children;
  std::string text;  // character data directly inside, decoded

  // The name after its namespace prefix.
  std::string localName() const;
  // An attribute by qualified or local name (the first match); null when absent.
  const std::string* attribute(const std::string& name) const;
  std::string attributeOr(const std::string& name, const std::string& fallback = std::string()) const;
  // Child elements by local name, in document order.
  std::vector<const DwfXmlElement*> childrenNamed(const std::string& local) const;
  const DwfXmlElement* firstChild(const std::string& local) const;
};

struct DwfXmlLimits {
  size_t maxDepth = 128;
  size_t maxElements = 200000;
  size_t maxSize = 64u << 20;
};

// Parses a document and returns its root element. Throws OdError(eInvalidInput) for text that is not
// well-formed enough to read (unclosed tags, mismatched end tags, bad references, limits exceeded).
std::unique_ptr<DwfXmlElement> odParseDwfXml(const char* data, size_t size, const DwfXmlLimits& limits = DwfXmlLimits());
