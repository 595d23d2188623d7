// Helpers of the display tests: generated fixtures, reading, rendering through the raster device.
#pragma once
#include "kit/HostAppServices.h"
#include "kit/gs/AbstractViewPE.h"
#include "kit/gs/DbGsManager.h"
#include "kit/gs/GsPalette.h"
#include "kit/gs/GsRasterDevice.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>

namespace gstest {

// Runs a drawing generator of the tree (its path from the source root) into a new folder, removed at exit; the
// folder, or "" when the generator did not write the marker file (no Python, or a module missing).
std::string generateDrawings(const std::string& script, const std::string& marker);
// Folder of the drawings made by make_gs_fixtures.py; "" when Python with ezdxf is missing.
const std::string& fixtures();
std::string corpusDir();
OdDbDatabasePtr read(const std::string& path);

// A drawing on a raster device of the given size, set up for its active layout.
struct Rendered {
  OdDbDatabasePtr db;
  OdGiContextForDbDatabasePtr ctx;
  OdSmartPtr<OdGsRasterDevice> device;
  OdGsView* view() const { return device->viewAt(0); }
  ODCOLORREF at(long x, long y) const { return device->target().pixel(x, y); }
  // Pixels of the frame that are not the background colour.
  long inkPixels() const;
  void update() { device->update(); }
};
// Background white (light palette) unless given; zooms to extents when asked; block references share their blocks
// unless told not to.
Rendered render(const OdDbDatabasePtr& db, long w, long h, ODCOLORREF background = ODRGB(255, 255, 255), bool zoomExtents = true,
                bool shareBlocks = true);
// Hands every corpus drawing (DWG or DXF) of at most maxBytes that reads to f, with its path; the number handed, or
// -1 when there is no corpus.
int forEachCorpusDrawing(uintmax_t maxBytes, const std::function<void(const OdDbDatabasePtr&, const std::string&)>& f);
// An empty block of the name added to the drawing's block table.
OdDbBlockTableRecordPtr addBlock(const OdDbDatabasePtr& db, const wchar_t* name);
// A layer of the colour added to the drawing's layer table.
OdDbObjectId addLayer(const OdDbDatabasePtr& db, const wchar_t* name, int color);

}  // namespace gstest

#define GS_NEED_FIXTURES()                                                     \
  do {                                                                         \
    if (gstest::fixtures().empty()) GTEST_SKIP() << "no python3 with ezdxf"; \
  } while (0)
