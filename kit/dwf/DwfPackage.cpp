#include "kit/dwf/DwfPackage.h"
#include "kit/OdError.h"
#include "kit/dwf/DwfXml.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

namespace {

[[noreturn]] void bad(const std::string& what) { throw OdError(eInvalidInput, "DWF package: " + what); }

bool digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Numbers of an attribute, separated by white space (always with a full stop as decimal separator).
std::vector<double> numbers(const std::string& s, size_t max = 32) {
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  std::vector<double> v;
  double d;
  // Reading ends at the first token that is no number, and callers check the count: "0 0 x 11"
  // gives two values, so it is refused as a clip.
  while (v.size() < max && in >> d) {
    if (!std::isfinite(d)) break;
    v.push_back(d);
  }
  return v;
}

double unitsToMm(const std::string& units) {
  if (units == "mm") return 1.0;
  if (units == "cm") return 10.0;
  if (units == "m") return 1000.0;
  if (units == "ft") return 304.8;
  return 25.4;  // "in", and the default of the page schema
}

// A 4x4 matrix written row by row for row vectors (translation in the last row), as a column-vector matrix.
bool matrixOf(const std::string& s, OdGeMatrix3d& m) {
  std::vector<double> v = numbers(s, 16);
  if (v.size() != 16) return false;
  // Rows and columns are swapped: the X translation, v[12], lands in entry[0][3].
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.entry[c][r] = v[size_t(r * 4 + c)];
  // Refuses perspective matrices: the bottom row must be 0 0 0 and a nonzero value.
  if (m.entry[3][0] != 0 || m.entry[3][1] != 0 || m.entry[3][2] != 0 || m.entry[3][3] == 0) return false;
  // Tests just the XY part, which is what a flat sheet needs; a Z scale of 0 is accepted.
  return std::fabs(m.entry[0][0] * m.entry[1][1] - m.entry[0][1] * m.entry[1][0]) > 0;
}

std::unique_ptr<DwfXmlElement> parseXml(const std::vector<uint8_t>& bytes) {
  return odParseDwfXml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The href of a resource element, with or without its namespace prefix.
std::string hrefOf(const DwfXmlElement& e) { return e.attributeOr("href"); }

}  // namespace

// Expects twelve bytes such as "(DWF V06.01)"; the size is tested before any byte is read.
bool DwfPackage::hasDwfHeader(const uint8_t* data, size_t size) {
  return data && size >= 12 && std::memcmp(data, "(DWF V", 6) == 0 && digit(data[6]) && digit(data[7]) && data[8] == '.' &&
         digit(data[9]) && digit(data[10]) && data[11] == ')';
}

DwfPackage::DwfPackage(std::vector<uint8_t> bytes, const OdString& fileName)
    : m_bytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {
  const std::vector<uint8_t>& b = *m_bytes;
  if (!hasDwfHeader(b.data(), b.size())) throw OdError(eUnsupportedFormat, "not a DWF file");
  // "(DWF V06.01)" gives major 6 and minor 1.
  m_major = (b[6] - '0') * 10 + (b[7] - '0');
  m_minor = (b[9] - '0') * 10 + (b[10] - '0');
  if (m_major == 0) {
    m_kind = kClassic;
    DwfSheet sheet;
    // The sheet is named after the file.
    std::string name = fileName.toUtf8();
    // "plans/site.v2.dwf" becomes "site.v2": the folder and the last extension go. A name that
    // starts with its sole dot is kept whole, so it does not end up empty.
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    sheet.title = name.empty() ? OdString(L"Sheet1") : OdString::fromUtf8(name);
    sheet.plotOrder = 1;
    // An empty graphic stands for the file itself: readGraphic() returns all bytes, and the
    // importer, finding no transform, fits them to the sheet.
    sheet.graphics.push_back(DwfGraphic());
    m_sheets.push_back(std::move(sheet));
    return;
  }
  if (m_major < 6) throw OdError(eUnsupportedFormat, "DWF version " + std::to_string(m_major) + " is not supported");
  m_kind = kPackage;
  // The archive is given the same shared buffer, not a second copy of the file.
  m_zip = std::make_unique<ZipArchive>(m_bytes);
  readPackage();
}

void DwfPackage::readPackage() {
  const ZipArchive::Entry* me = m_zip->find("manifest.xml");
  if (!me) bad("no manifest");
  auto manifest = parseXml(m_zip->read(*me));
  if (manifest->localName() != "Manifest") bad("the manifest's root is " + manifest->name);
  const DwfXmlElement* sections = manifest->firstChild("Sections");
  // A manifest without sections is valid and leaves both lists empty.
  if (!sections) return;
  for (const DwfXmlElement* s : sections->childrenNamed("Section")) {
    std::string type = s->attributeOr("type");
    // Sections of other types are passed over without an error.
    if (type == "com.autodesk.dwf.ePlot") readEPlotSection(*s);
    else if (type == "com.autodesk.dwf.eModel") readEModelSection(*s);
  }
}

namespace {

// The section's resources from its table of contents: href by role.
std::vector<std::pair<std::string, std::string>> tocOf(const DwfXmlElement& section) {
  std::vector<std::pair<std::string, std::string>> out;
  if (const DwfXmlElement* toc = section.firstChild("Toc"))
    for (const DwfXmlElement* r : toc->childrenNamed("Resource")) out.emplace_back(r->attributeOr("role"), hrefOf(*r));
  return out;
}

// The descriptor's root, or null when the section has none that can be read.
std::unique_ptr<DwfXmlElement> descriptorOf(ZipArchive& zip, const std::vector<std::pair<std::string, std::string>>& toc) {
  for (const auto& r : toc) {
    // The first descriptor listed is the one used. If it is listed but absent from the archive,
    // that is an error; if none is listed, callers get null and fall back on the table of
    // contents.
    if (r.first != "descriptor") continue;
    const ZipArchive::Entry* e = zip.find(r.second);
    if (!e) bad("missing descriptor " + r.second);
    return parseXml(zip.read(*e));
  }
  return nullptr;
}

// Every descendant element of a local name, in document order (resources may sit in nested groups).
void collect(const DwfXmlElement& e, const std::string& local, std::vector<const DwfXmlElement*>& out, int depth = 0) {
  for (const auto& c : e.children) {
    if (c->localName() == local) out.push_back(c.get());
    // Bounds the recursion: elements up to nine levels below the starting one are found.
    if (depth < 8) collect(*c, local, out, depth + 1);
  }
}

}  // namespace

void DwfPackage::readEPlotSection(const DwfXmlElement& section) {
  DwfSheet sheet;
  sheet.sectionName = section.attributeOr("name");
  sheet.title = OdString::fromUtf8(section.attributeOr("title"));
  sheet.plotOrder = int(m_sheets.size()) + 1;
  auto toc = tocOf(section);
  auto page = descriptorOf(*m_zip, toc);
  double toMm = 25.4;
  if (page) {
    if (sheet.title.isEmpty()) sheet.title = OdString::fromUtf8(page->attributeOr("name"));
    if (const DwfXmlElement* paper = page->firstChild("Paper")) {
      toMm = unitsToMm(paper->attributeOr("units", "in"));
      std::vector<double> w = numbers(paper->attributeOr("width")), h = numbers(paper->attributeOr("height"));
      if (w.size() == 1 && h.size() == 1 && w[0] > 0 && h[0] > 0 && w[0] < 1e6 && h[0] < 1e6) {
        sheet.hasPaper = true;
        sheet.paperWidth = w[0] * toMm;
        sheet.paperHeight = h[0] * toMm;
      }
      std::vector<double> rgb = numbers(paper->attributeOr("color"));
      if (rgb.size() == 3 && std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= 0 && v <= 255; }))
        sheet.paperColor = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
      std::vector<double> c = numbers(paper->attributeOr("clip"));
      if (c.size() == 4 && c[2] > c[0] && c[3] > c[1]) {
        sheet.hasClip = true;
        for (int i = 0; i < 4; ++i) sheet.clip[i] = c[size_t(i)] * toMm;
      }
    }
    std::vector<const DwfXmlElement*> resources;
    collect(*page, "GraphicResource", resources);
    for (const DwfXmlElement* r : resources) {
      std::string role = r->attributeOr("role"), mime = r->attributeOr("mime");
      if (role != "2d streaming graphics" && mime != "application/x-w2d") continue;
      DwfGraphic g;
      g.href = hrefOf(*r);
      OdGeMatrix3d m;
      if (matrixOf(r->attributeOr("transform"), m)) {
        g.hasTransform = true;
        g.transform = OdGeMatrix3d::scaling(toMm, toMm, toMm) * m;
      }
      sheet.graphics.push_back(std::move(g));
    }
  }
  if (sheet.graphics.empty()) {
    for (const auto& r : toc)
      if (r.first == "2d streaming graphics") {
        DwfGraphic g;
        g.href = r.second;
        sheet.graphics.push_back(std::move(g));
      }
  }
  if (sheet.title.isEmpty()) sheet.title.format(L"Sheet%d", int(m_sheets.size()) + 1);
  m_sheets.push_back(std::move(sheet));
}

void DwfPackage::readEModelSection(const DwfXmlElement& section) {
  DwfModel model;
  model.sectionName = section.attributeOr("name");
  model.title = OdString::fromUtf8(section.attributeOr("title"));
  auto toc = tocOf(section);
  auto space = descriptorOf(*m_zip, toc);
  if (space) {
    if (const DwfXmlElement* u = space->firstChild("Units")) model.units = u->attributeOr("type");
    std::vector<const DwfXmlElement*> resources;
    collect(*space, "GraphicResource", resources);
    for (const DwfXmlElement* r : resources) {
      std::string role = r->attributeOr("role"), mime = r->attributeOr("mime");
      if (role != "3d streaming graphics" && mime != "application/x-w3d") continue;
      DwfGraphic g;
      g.href = hrefOf(*r);
      // Unlike matrixOf(), this accepts a perspective row and judges the matrix by its full
      // determinant, since depth matters for models.
      std::vector<double> v = numbers(r->attributeOr("transform"), 16);
      if (v.size() == 16) {
        for (int row = 0; row < 4; ++row)
          for (int c = 0; c < 4; ++c) g.transform.entry[c][row] = v[size_t(row * 4 + c)];
        g.hasTransform = std::fabs(g.transform.det()) > 1e-300;
        // A singular matrix is put back to the default, because the importer applies the transform
        // without looking at hasTransform.
        if (!g.hasTransform) g.transform = OdGeMatrix3d();
      }
      model.graphics.push_back(std::move(g));
    }
  }
  if (model.graphics.empty()) {
    for (const auto& r : toc)
      if (r.first == "3d streaming graphics") {
        DwfGraphic g;
        g.href = r.second;
        model.graphics.push_back(std::move(g));
      }
  }
  m_models.push_back(std::move(model));
}

std::vector<uint8_t> DwfPackage::readGraphic(const DwfGraphic& g) {
  // The href is not consulted for a classic file; the caller gets a copy of all bytes, header
  // included.
  if (m_kind == kClassic) return *m_bytes;
  const ZipArchive::Entry* e = m_zip->find(g.href);
  if (!e) bad("missing resource " + g.href);
  return m_zip->read(*e);
}
