// A DWF file: a "(DWF V06.xx)" package (ZIP container, manifest, section descriptors) or a classic
// single-stream file ("(DWF V00.nn)" followed by W2D opcodes). Lists its plotted sheets and 3D models.
#pragma once
#include "kit/GeMatrix3d.h"
#include "kit/OdString.h"
#include "kit/dwf/ZipArchive.h"
#include <memory>
#include <string>
#include <vector>

struct DwfXmlElement;

struct DwfGraphic {
  std::string href;         // the resource in the package; empty for a classic file's own stream
  bool hasTransform = false;
  OdGeMatrix3d transform;   // logical units to sheet millimetres (2D) or to model units (3D)
};

struct DwfSheet {
  std::string sectionName;
  OdString title;
  int plotOrder = 0;
  bool hasPaper = false;
  double paperWidth = 0, paperHeight = 0;   // millimetres
  uint32_t paperColor = 0xFFFFFF;           // 0x00RRGGBB; white unless the page says otherwise
  bool hasClip = false;
  double clip[4] = {0, 0, 0, 0};            // xmin ymin xmax ymax, millimetres
  std::vector<DwfGraphic> graphics;         // W2D streams in package order
};

struct DwfModel {
  std::string sectionName;
  OdString title;
  std::string units;                        // as the descriptor gives it ("in", "mm", ...)
  std::vector<DwfGraphic> graphics;         // W3D streams
};

class DwfPackage {
public:
  enum Kind { kPackage, kClassic };

  // Reads the header and, for a package, the manifest and every section descriptor. Throws OdError:
  // eUnsupportedFormat when the bytes are no DWF file, eInvalidInput for a damaged one.
  explicit DwfPackage(std::vector<uint8_t> bytes, const OdString& fileName = OdString());

  // True when the bytes begin with a DWF file header.
  static bool hasDwfHeader(const uint8_t* data, size_t size);

  Kind kind() const { return m_kind; }
  int majorVersion() const { return m_major; }
  int minorVersion() const { return m_minor; }
  const std::vector<DwfSheet>& sheets() const { return m_sheets; }
  const std::vector<DwfModel>& models() const { return m_models; }

  // The bytes of a graphic: the package resource, or the classic file's whole stream.
  std::vector<uint8_t> readGraphic(const DwfGraphic& g);
  ZipArchive* archive() { return m_zip.get(); }

private:
  void readPackage();
  void readEPlotSection(const DwfXmlElement& section);
  void readEModelSection(const DwfXmlElement& section);

  std::shared_ptr<const std::vector<uint8_t>> m_bytes;
  std::unique_ptr<ZipArchive> m_zip;
  Kind m_kind = kPackage;
  int m_major = 0, m_minor = 0;
  std::vector<DwfSheet> m_sheets;
  std::vector<DwfModel> m_models;
};
