// Raster images natively: bitmap decoding (and refusing bad bytes), and IMAGE entities drawn through the
// raster device from a file or from bytes carried by the drawing, clipped by their boundary.
#include "GsTestSupport.h"
#include "kit/db/Db.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
// Builds bitmaps byte by byte, decodes them directly, and then draws them as IMAGE entities to
// check the pixels on screen. bmp24 and bmpIndexed make the bytes, ImageFile puts them on disk for
// as long as a test runs, and addImage places a two by two picture over the square 0..100. Each
// picture pixel thus covers 50 by 50 units, and at() samples well inside one. The bad bitmaps come
// from valid bytes with a field altered or the end cut off.
const ODCOLORREF kWhite = ODRGB(255, 255, 255);
const ODCOLORREF kRed = ODRGB(255, 0, 0), kGreen = ODRGB(0, 255, 0), kBlue = ODRGB(0, 0, 255), kYellow = ODRGB(255, 255, 0);

// Bitmap fields are little-endian, low byte first. The buffer must already be long enough, since
// nothing here grows it.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); }
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i)); }

// A bottom-up 24-bit Windows bitmap of rows given top down (0xRRGGBB each).
std::vector<uint8_t> bmp24(const std::vector<std::vector<uint32_t>>& rows) {
  // Rows are padded to a multiple of four bytes: two pixels take 6 bytes and become 8. The width
  // comes from the first row, so there must be one and the others must match it.
  const uint32_t h = uint32_t(rows.size()), w = uint32_t(rows[0].size()), stride = (w * 3 + 3) & ~3u;
  // 54 is the 14-byte file header plus the 40-byte info header. Zero filling also sets the
  // compression field to none and clears the row padding.
  std::vector<uint8_t> b(54 + size_t(stride) * h, 0);
  b[0] = 'B'; b[1] = 'M';
  put32(b, 2, uint32_t(b.size())); put32(b, 10, 54); put32(b, 14, 40);
  put32(b, 18, w); put32(b, 22, h); put16(b, 26, 1); put16(b, 28, 24);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The file stores the bottom row first, so file row 0 takes the last row given.
      uint32_t c = rows[h - 1 - y][x];
      uint8_t* p = &b[54 + size_t(y) * stride + x * 3];
      // Pixels are stored as blue, green, red, the reverse of the 0xRRGGBB order.
      p[0] = uint8_t(c); p[1] = uint8_t(c >> 8); p[2] = uint8_t(c >> 16);
    }
  return b;
}

// A top-down paletted bitmap of 1 or 8 bits per pixel.
std::vector<uint8_t> bmpIndexed(int bpp, const std::vector<uint32_t>& palette, const std::vector<std::vector<int>>& rows) {
  // Rounds the row up to whole 32-bit words: nine pixels of 1 bit give (9 + 31) / 32 * 4 = 4
  // bytes.
  const uint32_t h = uint32_t(rows.size()), w = uint32_t(rows[0].size()), stride = (w * uint32_t(bpp) + 31) / 32 * 4;
  // The palette sits between headers and pixels with four bytes an entry, so four colours move the
  // pixels to offset 70.
  const uint32_t offset = 54 + uint32_t(palette.size()) * 4;
  std::vector<uint8_t> b(offset + size_t(stride) * h, 0);
  b[0] = 'B'; b[1] = 'M';
  // A negative height marks the rows as top down, which is why the loop below copies them without
  // flipping.
  put32(b, 10, offset); put32(b, 14, 40); put32(b, 18, w); put32(b, 22, uint32_t(-int32_t(h)));
  put16(b, 26, 1); put16(b, 28, uint32_t(bpp)); put32(b, 46, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    b[54 + i * 4] = uint8_t(palette[i]); b[55 + i * 4] = uint8_t(palette[i] >> 8); b[56 + i * 4] = uint8_t(palette[i] >> 16);
  }
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      size_t at = offset + size_t(y) * stride;
      // At 1 bit per pixel the leftmost pixel is the highest bit: x = 7 goes to bit 0 of the first
      // byte and x = 8 to bit 7 of the next.
      if (bpp == 8) b[at + x] = uint8_t(rows[y][x]);
      else b[at + x / 8] |= uint8_t((rows[y][x] & 1) << (7 - x % 8));
    }
  return b;
}

TEST(GsRasterImage, BitmapsDecodeTopDownWhateverTheirRowOrderAndDepth) {
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  // Both entries hold the same picture, red and green over blue and yellow, so one set of expected
  // pixels serves for both.
  const std::vector<Case> cases = {
      {"24-bit bottom-up", bmp24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}})},
      {"8-bit palette top-down", bmpIndexed(8, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00}, {{0, 1}, {2, 3}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OdGsDecodedImage img;
    ASSERT_TRUE(odgsDecodeBmp(c.bytes.data(), c.bytes.size(), img));
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    // Decoded pixels carry alpha in the top byte, and a bitmap without alpha must come out opaque.
    EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
    EXPECT_EQ(img.pixels[2], 0xFF0000FFu);
    EXPECT_EQ(img.pixels[3], 0xFFFFFF00u);
  }
  OdGsDecodedImage mono;
  // Nine pixels run one past a byte, so the last one is read correctly only if decoding moves on
  // to the second byte.
  auto one = bmpIndexed(1, {0x000000, 0xFFFFFF}, {{1, 0, 1, 0, 1, 0, 1, 0, 1}});
  ASSERT_TRUE(odgsDecodeBmp(one.data(), one.size(), mono));
  ASSERT_EQ(mono.width, 9);
  EXPECT_EQ(mono.pixels[0], 0xFFFFFFFFu);
  EXPECT_EQ(mono.pixels[1], 0xFF000000u);
  EXPECT_EQ(mono.pixels[8], 0xFFFFFFFFu);
}

TEST(GsRasterImage, BadBitmapsAreRefused) {
  auto good = bmp24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}});
  auto truncated = good;
  // The good file is 54 + 2 * 8 = 70 bytes; dropping 4 cuts into the last stored row while the
  // headers still promise all of it.
  truncated.resize(good.size() - 4);
  auto huge = good;
  // 2^20 by 2^20 pixels is 2^40, which does not fit in 32 bits; a size computed that narrowly
  // could wrap to something small and pass.
  put32(huge, 18, 1u << 20); put32(huge, 22, 1u << 20);
  auto depth = good;
  put16(depth, 28, 7);
  auto compressed = good;
  put32(compressed, 30, 1);
  auto offset = good;
  // The pixel data is 16 bytes long, and 0xFFFFFFF0 + 16 wraps to 0 in 32 bits, so a careless end
  // check would accept this offset.
  put32(offset, 10, 0xFFFFFFF0u);
  auto palette = bmpIndexed(8, {0, 1}, {{0, 1}});
  // 100000 entries would take 400000 bytes, far beyond the file, while an 8-bit index can reach
  // only 256.
  put32(palette, 46, 100000);
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  for (const auto& c : std::vector<Case>{{"truncated pixels", truncated}, {"huge size", huge}, {"odd depth", depth},
                                         {"run-length", compressed}, {"offset past the end", offset},
                                         {"palette count", palette}, {"not a bitmap", {'P', 'K', 3, 4}}}) {
    SCOPED_TRACE(c.name);
    OdGsDecodedImage img;
    EXPECT_FALSE(odgsDecodeBmp(c.bytes.data(), c.bytes.size(), img));
  }
}

// An IMAGE of a 2x2 picture (red green / blue yellow) over the square 0..100.
OdDbObjectId addImage(OdDbDatabase& db, const OdString& file, std::vector<uint8_t> embedded = {}) {
  auto def = odMake<OdDbRasterImageDef>();
  def->fileName = file;
  def->sizeInPixels = {2, 2};
  def->embeddedData = std::move(embedded);
  if (!def->embeddedData.empty()) def->embeddedFormat = L"bmp";
  // The definition needs its id first, because the image refers to it by id.
  OdDbObjectId defId = db.addObject(def);
  auto img = odMake<OdDbRasterImage>();
  img->origin = {0, 0, 0};
  // The vectors span one picture pixel each, so 2 pixels of 50 units make the 100 unit side.
  img->uVector = {50, 0, 0};
  img->vVector = {0, 50, 0};
  img->size = {2, 2};
  img->imageDef = defId;
  img->displayFlags = OdDbRasterImage::kShow | OdDbRasterImage::kClip;
  img->setColorIndex(1);
  return db.getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(img);
}

// Ties a temporary file to a scope: written on construction, removed on destruction. The name
// depends only on the process id, so separate processes do not clash, but two of these alive in
// one process would share a file.
struct ImageFile {
  std::string path;
  explicit ImageFile(const std::vector<uint8_t>& bytes) {
    path = (std::filesystem::temp_directory_path() / ("gs_image_" + std::to_string(::getpid()) + ".bmp")).string();
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before anything reads them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~ImageFile() { std::remove(path.c_str()); }
};

ODCOLORREF at(const gstest::Rendered& r, double x, double y) {
  OdGePoint3d p = r.view()->worldToDeviceMatrix() * OdGePoint3d(x, y, 0);
  return r.at(long(p.x), long(p.y));
}

TEST(GsRasterImage, ImageShowsItsPixelsFromAFileOrFromTheDrawing) {
  auto bytes = bmp24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}});
  // Declared outside the loop so that the file outlives each render that reads it.
  ImageFile file(bytes);
  for (bool embedded : {false, true}) {
    SCOPED_TRACE(embedded ? "embedded" : "file");
    auto db = OdDbDatabase::createWithDefaults();
    addImage(*db, embedded ? OdString() : OdString::fromUtf8(file.path), embedded ? bytes : std::vector<uint8_t>());
    auto r = gstest::render(db, 200, 200);
    EXPECT_EQ(at(r, 25, 75), kRed);
    EXPECT_EQ(at(r, 75, 75), kGreen);
    EXPECT_EQ(at(r, 25, 25), kBlue);
    EXPECT_EQ(at(r, 75, 25), kYellow);
  }
}

TEST(GsRasterImage, ClipPolygonLimitsTheImageAndInvertedClipKeepsTheRest) {
  auto bytes = bmp24({{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFF00}});
  ImageFile file(bytes);
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "inside");
    auto db = OdDbDatabase::createWithDefaults();
    OdDbObjectId id = addImage(*db, OdString::fromUtf8(file.path));
    // pixel space from the upper-left pixel's centre, y down: the triangle above the diagonal y = x
    auto img = id.openAs<OdDbRasterImage>();
    img->clipping = true;
    img->clipType = 2;
    img->clipInverted = inverted;
    // Pixel (-0.5,-0.5) is world (0,100), (1.5,-0.5) is (100,100) and (-0.5,1.5) is (0,0). The
    // triangle therefore covers world points with y greater than x; the first vertex is repeated
    // to close it.
    img->clipBoundary = {{-0.5, -0.5}, {1.5, -0.5}, {-0.5, 1.5}, {-0.5, -0.5}};
    // a line below the image keeps the extents the same either way
    auto line = odMake<OdDbLine>();
    line->start = {0, 0, 0};
    line->end = {100, -1, 0};
    db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(line);
    auto r = gstest::render(db, 200, 200);
    EXPECT_EQ(at(r, 25, 75), inverted ? kWhite : kRed);
    // (60,90) lies above the diagonal though in the right-hand column, so it tells a slanted clip
    // from one that works by whole picture pixels.
    EXPECT_EQ(at(r, 60, 90), inverted ? kWhite : kGreen);
    EXPECT_EQ(at(r, 10, 30), inverted ? kWhite : kBlue);
    EXPECT_EQ(at(r, 75, 25), inverted ? kYellow : kWhite);
    EXPECT_EQ(at(r, 40, 10), inverted ? kBlue : kWhite);
  }
}

TEST(GsRasterImage, MissingOrUndecodableImageDrawsItsFrame) {
  std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  ImageFile file(junk);
  // Two ways to fail: a path that does not exist, and a file that opens but holds no picture.
  for (const std::string& path : {std::string("/no/such/picture.png"), file.path}) {
    SCOPED_TRACE(path);
    auto db = OdDbDatabase::createWithDefaults();
    addImage(*db, OdString::fromUtf8(path));
    auto r = gstest::render(db, 200, 200);
    EXPECT_EQ(at(r, 50, 50), kWhite);
    long red = 0;  // the frame in the entity's colour
    for (long y = 0; y < 200; ++y)
      for (long x = 0; x < 200; ++x) red += r.at(x, y) == kRed;
    // Three sides one pixel wide in a 200 pixel window come to 600 at most, so more than that
    // takes all four.
    EXPECT_GT(red, 600);
    // All the ink must be frame red, so nothing else was drawn in the picture's place.
    EXPECT_EQ(red, r.inkPixels());
  }
}

TEST(GsRasterImage, BrightnessAndFadeChangeThePixels) {
  auto bytes = bmp24({{0x808080, 0x808080}, {0x808080, 0x808080}});
  ImageFile file(bytes);
  struct Case { int brightness, contrast, fade; bool lighter; };
  // Brightness 50, contrast 50 and fade 0 are the neutral values; each case moves just one of
  // them. Fading lightens because the background is white.
  for (const Case& c : {Case{80, 50, 0, true}, Case{20, 50, 0, false}, Case{50, 50, 80, true}}) {
    auto db = OdDbDatabase::createWithDefaults();
    OdDbObjectId id = addImage(*db, OdString::fromUtf8(file.path));
    auto img = id.openAs<OdDbRasterImage>();
    img->brightness = c.brightness;
    img->contrast = c.contrast;
    img->fade = c.fade;
    auto r = gstest::render(db, 200, 200);
    // The picture is one even grey, so a single channel at any inner point is enough, even here
    // where four picture pixels meet.
    unsigned g = ODGETGREEN(at(r, 50, 50));
    if (c.lighter) EXPECT_GT(g, 0xA0u) << c.brightness << " " << c.fade;
    else EXPECT_LT(g, 0x60u) << c.brightness;
  }
}
TEST(GsRasterImage, BitonalImageDrawsInTheEntityColourAndItsWhiteIsBackgroundOrSeeThrough) {
  // black (ink) on the left, white on the right; a green line behind the white half
  auto bytes = bmpIndexed(1, {0x000000, 0xFFFFFF}, {{0, 1}, {0, 1}});
  ImageFile file(bytes);
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    auto db = OdDbDatabase::createWithDefaults();
    auto line = odMake<OdDbLine>();
    line->start = {60, 50, 0};
    line->end = {90, 50, 0};
    line->setColorIndex(3);
    // Appended before the image so that the image is drawn over it; otherwise the line would show
    // in the opaque case too.
    db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(line);
    OdDbObjectId id = addImage(*db, OdString::fromUtf8(file.path));
    // Adds the flag with |= so that the show and clip flags set by addImage remain.
    if (transparent) id.openAs<OdDbRasterImage>()->displayFlags |= OdDbRasterImage::kTransparent;
    // On a black background, a white half painted as plain white would fail the checks below.
    auto r = gstest::render(db, 200, 200, ODRGB(0, 0, 0));
    EXPECT_EQ(at(r, 25, 50), kRed);  // the image's colour index 1
    EXPECT_EQ(at(r, 75, 75), ODRGB(0, 0, 0));
    // This point lies on the green line, the only place where an opaque background and a
    // see-through one look different.
    EXPECT_EQ(at(r, 75, 50), transparent ? kGreen : ODRGB(0, 0, 0));
  }
}

}  // namespace
