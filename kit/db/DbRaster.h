// Raster images: IMAGE and WIPEOUT entities, the IMAGEDEF object they show.
#pragma once
#include "kit/db/DbEntity.h"
#include <cstdint>
#include <vector>

class OdDbRasterImageDef : public OdDbObject {
public:
  const char* isA() const override { return "AcDbRasterImageDef"; }
  const char* dxfName() const override { return "IMAGEDEF"; }
  OdString fileName;
  OdGePoint2d sizeInPixels;
  OdGePoint2d pixelSize{1, 1};  // default size of one pixel in units
  bool loaded = true;
  int resolutionUnits = 0;
  // Encoded image bytes (PNG, JPEG, BMP, TIFF, Group 4 as the importer found them) of an image that has no
  // file of its own, e.g. one embedded in a DWF stream; when set it is shown instead of fileName.
  std::vector<uint8_t> embeddedData;
  OdString embeddedFormat;  // "png", "jpeg", "bmp", "tiff", "g4" ... as known to the importer
  OdString sourceFileName() const { return fileName; }
};

class OdDbRasterImage : public OdDbEntity {
public:
  OD_ENTITY_CLASS(OdDbRasterImage, "AcDbRasterImage", "IMAGE")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kRasterImage; }
  enum DisplayFlags { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };
  OdGePoint3d origin;            // lower-left corner of the lower-left pixel
  OdGeVector3d uVector{1, 0, 0}; // one pixel along the image's x
  OdGeVector3d vVector{0, 1, 0}; // one pixel along the image's y
  OdGePoint2d size;              // pixels
  OdDbObjectId imageDef, imageDefReactor;
  int displayFlags = kShow;
  bool clipping = false;
  int brightness = 50, contrast = 50, fade = 0;
  int clipType = 1;              // 1 rectangle, 2 polygon
  bool clipInverted = false;
  std::vector<OdGePoint2d> clipBoundary;  // pixel coordinates
  OdDbObjectId imageDefId() const { return imageDef; }
  // Corners in world coordinates: lower-left, lower-right, upper-right, upper-left.
  void getVertices(OdGePoint3d out[4]) const;
  OdResult getGeomExtents(OdGeExtents3d& ext) const override;
  OdResult transformBy(const OdGeMatrix3d& m) override;
};

class OdDbWipeout : public OdDbRasterImage {
public:
  OD_ENTITY_CLASS(OdDbWipeout, "AcDbWipeout", "WIPEOUT")
  OdDbEntityKind entityKind() const override { return OdDbEntityKind::kWipeout; }
};
