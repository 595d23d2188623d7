/*
 * Makes, reads and draws drawings for the display tests. A Python script fills a temporary folder,
 * read() turns a file from there or from the corpus into a database, and render() draws that
 * database onto a raster device whose pixels the tests inspect. The fixture folder and the host
 * services in read() are function-local statics, built on first use and shared by later callers.
 */
#include "GsTestSupport.h"
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace gstest {

std::string generateDrawings(const std::string& script, const std::string& marker) {
  char tmpl[] = "/tmp/kit_gs_fixtures_XXXXXX";
  // mkdtemp replaces the X characters in place, so tmpl has to be a writable array and holds the
  // real folder name afterwards.
  if (!mkdtemp(tmpl)) return std::string();
  std::string out = tmpl;
  std::string cmd = "/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) + "/" + script + "' '" + out + "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) == 0 && std::filesystem::exists(out + "/" + marker)) {
    static std::vector<std::string> removeAtExit;
    // The handler is registered once, with the first folder. The vector is constructed before that
    // registration, so at exit the handler runs before the vector's destructor and still finds the
    // list intact.
    if (removeAtExit.empty())
      std::atexit([] {
        std::error_code ec;
        for (const auto& dir : removeAtExit) std::filesystem::remove_all(dir, ec);
      });
    removeAtExit.push_back(out);
    return out;
  }
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  return std::string();
}

const std::string& fixtures() {
  static const std::string dir = generateDrawings("tests/kit/gs/make_gs_fixtures.py", "shapes.dxf");
  return dir;
}

std::string corpusDir() { return QUILLON_CORPUS_DIR; }

OdDbDatabasePtr read(const std::string& path) {
  static OdDbHostAppServices svc;  // a database keeps its services for file searches while it is drawn
  return svc.readFile(OdString::fromUtf8(path));
}

long Rendered::inkPixels() const {
  long n = 0;
  const auto& t = device->target();
  for (long y = 0; y < t.height(); ++y)
    for (long x = 0; x < t.width(); ++x) n += t.pixel(x, y) != device->getBackgroundColor();
  return n;
}

int forEachCorpusDrawing(uintmax_t maxBytes, const std::function<void(const OdDbDatabasePtr&, const std::string&)>& f) {
  namespace fs = std::filesystem;
  const fs::path corpus = corpusDir();
  if (!fs::is_directory(corpus)) return -1;
  int handed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.file_size() > maxBytes) continue;
    std::string ext = entry.path().extension().string();
    // tolower is undefined for negative char values, hence the cast through unsigned char.
    for (auto& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".dxf" && ext != ".dwg") continue;
    OdDbDatabasePtr db;
    try {
      db = read(entry.path().string());
    } catch (const std::exception&) {
      continue;
    }
    if (!db) continue;
    // The call stands outside the try block: an exception from reading skips the file, but one
    // thrown by f reaches the caller.
    f(db, entry.path().string());
    ++handed;
  }
  return handed;
}

OdDbBlockTableRecordPtr addBlock(const OdDbDatabasePtr& db, const wchar_t* name) {
  OdDbSymbolTablePtr blocks = db->table(db->getBlockTableId());
  auto b = odMake<OdDbBlockTableRecord>();
  b->name = name;
  // The record joins the database first, because the block table entry is made from its object id.
  db->addObject(b);
  b->setOwnerId(blocks->objectId());
  blocks->add(b->objectId(), b->name);
  return b;
}

OdDbObjectId addLayer(const OdDbDatabasePtr& db, const wchar_t* name, int color) {
  auto l = odMake<OdDbLayerTableRecord>();
  l->name = name;
  l->color = OdCmColor::fromIndex(color);
  OdDbObjectId id = db->addObject(l);
  db->table(db->getLayerTableId())->add(id, name);
  return id;
}

Rendered render(const OdDbDatabasePtr& db, long w, long h, ODCOLORREF background, bool zoomExtents, bool shareBlocks) {
  Rendered r;
  r.db = db;
  r.ctx = OdGiContextForDbDatabase::createObject();
  r.ctx->setDatabase(db.get());
  r.ctx->enableGsModel(true);
  r.ctx->shareBlockDefinitions(shareBlocks);
  r.ctx->setPaletteBackground(background);
  r.device = odMake<OdGsRasterDevice>();
  OdGsDevicePtr layoutDevice = OdDbGsManager::setupActiveLayoutViews(r.device.get(), r.ctx.get());
  EXPECT_TRUE(layoutDevice);
  r.device->setBackgroundColor(background);
  r.device->setLogicalPalette(odcmAcadPalette(background), 256);
  // Pixel rows count downwards, so the lower left corner has the larger y: (0, 200) for a 300 by
  // 200 frame.
  r.device->onSize(OdGsDCRect(OdGsDCPoint(0, h), OdGsDCPoint(w, 0)));
  if (zoomExtents && r.device->numViews() > 0) OdAbstractViewPEPtr(r.view())->zoomExtents(r.view(), nullptr, 1.02);
  r.device->update();
  return r;
}

}  // namespace gstest
