// Raster images decoded by the platform, gradient fills and entity-clipped viewports, drawn by the GDI
// device and checked by their pixels.
#include "GdiTestSupport.h"
#include "kit/gs/GsRasterDevice.h"
#include <cstdio>
#include <fstream>

namespace {
const ODCOLORREF kWhite = ODRGB(255, 255, 255), kRed = ODRGB(255, 0, 0), kGreen = ODRGB(0, 255, 0),
                 kBlue = ODRGB(0, 0, 255), kYellow = ODRGB(255, 255, 0);

// The 2x2 picture red green / blue yellow as a 24-bit Windows bitmap.
std::vector<uint8_t> pictureBmp() {
  // Two pixels take 6 bytes, and each row is padded with two zeros to 8, because bitmap rows fill
  // a multiple of four bytes.
  const uint8_t rows[2][8] = {{255, 0, 0, 0, 255, 255, 0, 0}, {0, 0, 255, 0, 255, 0, 0, 0}};  // bottom row first, BGR
  std::vector<uint8_t> b(54, 0);
  // The pixels start after 14 + 40 = 54 header bytes. The fields are little-endian and their
  // values fit one byte, so setting the lowest byte of each is enough. The positive height is what
  // makes the rows run from the bottom up.
  b[0] = 'B'; b[1] = 'M'; b[10] = 54; b[14] = 40; b[18] = 2; b[22] = 2; b[26] = 1; b[28] = 24;
  for (const auto& r : rows) b.insert(b.end(), r, r + 8);
  return b;
}

// GetTempPathA ends the folder with a backslash, so the name can follow directly.
std::string tempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// A file that cannot be opened yields an empty vector, not an error.
std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The picture as PNG and BMP files, and as PNG bytes.
struct Pictures {
  std::string png = tempPath("quillon_gdi_picture.png"), bmp = tempPath("quillon_gdi_picture.bmp");
  Pictures() {
    // Here the rows run from the top down in RGB order, the reverse of the bitmap's on both
    // counts, so that both files show the same picture.
    std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    odgsWritePng(png, 2, 2, rgb);
    auto b = pictureBmp();
    // The stream is a temporary: it closes at the end of the statement, and the file is complete
    // before anything reads it.
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // The files go with the object, so it has to outlive the drawings that refer to them. The tests
  // declare it first for that reason.
  ~Pictures() { std::remove(png.c_str()); std::remove(bmp.c_str()); }
};

// An IMAGE of the picture over the square 0..100, clipped to the triangle above its diagonal y = x
// when asked, and a line below it that keeps the extents the same; what the caller adds first lies beneath.
OdDbDatabasePtr imageDrawing(const std::string& file, std::vector<uint8_t> embedded, bool clip,
                             void (*beneath)(OdDbBlockTableRecord&) = nullptr, int displayFlags = OdDbRasterImage::kShow) {
  auto db = OdDbDatabase::createWithDefaults();
  // Runs before the image is appended, so that whatever it adds comes earlier in model space and
  // the image covers it.
  if (beneath) beneath(*db->getModelSpaceId().openAs<OdDbBlockTableRecord>());
  auto def = odMake<OdDbRasterImageDef>();
  def->fileName = OdString::fromUtf8(file);
  def->embeddedData = std::move(embedded);
  if (!def->embeddedData.empty()) def->embeddedFormat = L"png";
  OdDbObjectId defId = db->addObject(def);
  auto img = odMake<OdDbRasterImage>();
  // The vectors are the steps of one pixel, so 2 pixels of 50 units make the side of 100.
  img->uVector = {50, 0, 0};
  img->vVector = {0, 50, 0};
  img->size = {2, 2};
  img->imageDef = defId;
  // Blue serves two tests: the frame of an image that is not found, and the black pixels of a
  // bitonal one.
  img->setColorIndex(5);
  img->displayFlags = displayFlags;
  if (clip) {
    img->clipping = true;
    img->clipType = 2;
    // The boundary is in picture pixels, with whole numbers at pixel centres and y growing
    // downwards, so -0.5 to 1.5 spans both pixels. The corners fall on (0, 100), (100, 100) and
    // (0, 0) in the drawing.
    img->clipBoundary = {{-0.5, -0.5}, {1.5, -0.5}, {-0.5, 1.5}};
  }
  auto model = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  model->appendOdDbEntity(img);
  auto line = odMake<OdDbLine>();
  line->start = {0, -1, 0};
  line->end = {100, -1, 0};
  model->appendOdDbEntity(line);
  return db;
}

TEST(GsGdiImage, PlatformDecodedImageShowsItsPixelsClippedToItsPolygon) {
  Pictures pics;
  struct Case { const char* name; std::string file; bool embedded; };
  for (const Case& c : {Case{"png file", pics.png, false}, Case{"bmp file", pics.bmp, false}, Case{"png bytes", "", true}}) {
    SCOPED_TRACE(c.name);
    {
      gditest::Screen s(imageDrawing(c.file, c.embedded ? readAll(pics.png) : std::vector<uint8_t>(), false), 200, 200, kWhite);
      EXPECT_EQ(s.at(25, 75), kRed);
      EXPECT_EQ(s.at(75, 75), kGreen);
      EXPECT_EQ(s.at(25, 25), kBlue);
      EXPECT_EQ(s.at(75, 25), kYellow);
    }
    gditest::Screen s(imageDrawing(c.file, c.embedded ? readAll(pics.png) : std::vector<uint8_t>(), true), 200, 200, kWhite);
    // The samples move for the clipped picture: the centres of the green and blue quarters lie on
    // the diagonal itself, so points well above it, (60, 90) and (10, 30), stand in for them.
    EXPECT_EQ(s.at(25, 75), kRed);
    EXPECT_EQ(s.at(60, 90), kGreen);
    EXPECT_EQ(s.at(10, 30), kBlue);
    EXPECT_EQ(s.at(75, 25), kWhite);  // below the diagonal: clipped away
    // The yellow quarter, x from 50 to 100 and y from 0 to 50, lies wholly below the diagonal and
    // meets it just at a corner, so none of it may remain.
    EXPECT_EQ(s.count(kYellow), 0);
  }
}

TEST(GsGdiImage, ImageThatCannotBeFoundDrawsItsFrame) {
  gditest::Screen s(imageDrawing("C:\\no\\such\\folder\\picture.png", {}, false), 200, 200, kWhite);
  EXPECT_EQ(s.at(50, 50), kWhite);
  // Four sides of 100 units at nearly 2 pixels a unit come to about 800 pixels, so the bound asks
  // for half of the frame.
  EXPECT_GT(s.count(kBlue), 400);  // the frame in the entity's colour
}

TEST(GsGdiGradient, LinearGradientShadesFromOneColourToTheOtherAcrossItsLoop) {
  auto db = OdDbDatabase::createWithDefaults();
  auto h = odMake<OdDbHatch>();
  h->gradient = true;
  h->solidFill = true;
  h->gradientName = L"LINEAR";
  OdCmColor red, blue;
  red.setRGB(0xFF0000);
  blue.setRGB(0x0000FF);
  h->gradientColors = {red, blue};
  OdDbHatch::Loop loop;
  loop.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
  loop.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  h->loops = {loop};
  db->getModelSpaceId().openAs<OdDbBlockTableRecord>()->appendOdDbEntity(h);
  gditest::Screen s(db, 204, 204, kWhite);
  ODCOLORREF left = s.at(3, 50), mid = s.at(50, 50), right = s.at(97, 50);
  EXPECT_GT(ODGETRED(left), 220u);
  EXPECT_LT(ODGETBLUE(left), 40u);
  EXPECT_GT(ODGETBLUE(right), 220u);
  EXPECT_LT(ODGETRED(right), 40u);
  // An even mix of red and blue would have about 127 of each at the middle. The bounds leave room
  // for another blending curve but not for a hard switch of colour or a detour through green.
  EXPECT_GT(ODGETRED(mid), 60u);
  EXPECT_GT(ODGETBLUE(mid), 60u);
  EXPECT_LT(ODGETGREEN(mid), 10u);
  // the red share falls steadily across the loop
  unsigned last = 256;
  for (double x = 3; x < 100; x += 8) {
    unsigned r = ODGETRED(s.at(x, 50));
    EXPECT_LE(r, last) << x;
    last = r;
  }
  OdGePoint3d outside = s.px(-2, 50);
  EXPECT_EQ(s.mem.at(int(outside.x), int(outside.y)), kWhite);
}

TEST(GsGdiViewportClip, CircleClippedViewportShowsNothingOutsideTheCircle) {
  auto db = OdDbDatabase::createWithDefaults();
  auto model = db->getModelSpaceId().openAs<OdDbBlockTableRecord>();
  // Lines one unit apart cover the whole square, so red would turn up wherever the clipping lets
  // something through.
  for (int i = 0; i <= 100; ++i) {
    auto l = odMake<OdDbLine>();
    l->start = {0, double(i), 0};
    l->end = {100, double(i), 0};
    l->setColorIndex(1);
    model->appendOdDbEntity(l);
  }
  auto paper = db->getPaperSpaceId().openAs<OdDbBlockTableRecord>();
  auto corner = odMake<OdDbLine>();
  corner->start = {0, 0, 0};
  corner->end = {300, 200, 0};
  corner->setColorIndex(5);
  paper->appendOdDbEntity(corner);
  auto circle = odMake<OdDbCircle>();
  circle->center = {150, 100, 0};
  circle->radius = 50;
  circle->setColorIndex(3);
  // The circle is appended before the viewport because the viewport refers to it by this id.
  OdDbObjectId clipId = paper->appendOdDbEntity(circle);
  auto vp = odMake<OdDbViewport>();
  vp->number = 2;
  vp->centerPoint = {150, 100, 0};
  vp->width = 100;
  vp->height = 100;
  // At scale 1 the square of lines fills the viewport's box exactly. Clipped to the box alone, red
  // would reach its corners, about 71 units from the centre, while the circle ends at 50.
  vp->viewCenter = {50, 50};
  vp->viewHeight = 100;
  vp->clipBoundary = clipId;
  vp->statusFlags = 0x10000;
  paper->appendOdDbEntity(vp);
  db->header().tileMode = 0;
  db->setCurrentLayout(L"Layout1");
  gditest::Screen s(db, 300, 200, kWhite);
  ASSERT_GE(s.device->numViews(), 2);
  OdGePoint3d c = s.px(150, 100);
  // The radius in pixels is measured between the centre and the circle's rightmost point, so the
  // check holds at whatever scale the sheet is fitted.
  double r = (s.px(200, 100).x - c.x);
  long inside = 0, outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      if (s.mem.at(x, y) != kRed) continue;
      // Measured from the pixel's centre; the 1.5 pixels added below allow for rounding along the
      // rim.
      double d = std::hypot(x + 0.5 - c.x, y + 0.5 - c.y);
      (d <= r + 1.5 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
}

}  // namespace

namespace {

TEST(GsGdiPaper, PrintedPageHoldsVectorsAndEachImageAtItsOwnResolution) {
  Pictures pics;
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "clipped" : "whole");
    gditest::Paper p(imageDrawing(pics.png, {}, clip), 400, 400);
    // GDI has a 16-bit and a 32-bit form of this record, so either one counts.
    EXPECT_GT(p.countOf(EMR_POLYPOLYLINE) + p.countOf(EMR_POLYPOLYLINE16), 0u) << "the line as a vector";
    EXPECT_EQ(p.countOf(EMR_BITBLT), 0u) << "nothing read back from the page or copied onto it whole";
    // One record in both rounds: the clipped picture must not be split into several pieces.
    EXPECT_EQ(p.countOf(EMR_STRETCHDIBITS), 1u);
    // The 2 by 2 picture is composed at no more than four times its pixels, not at the page's 400 by 400.
    EXPECT_LE(p.stretchedPixels, 16u);
    // This point lies above the diagonal, so it is red whether the picture is clipped or not.
    EXPECT_EQ(p.at(25, 75), kRed);
    if (clip) {
      EXPECT_EQ(p.at(10, 30), kBlue);
      EXPECT_EQ(p.at(75, 25), kWhite);  // below the diagonal: clipped away
      EXPECT_EQ(p.at(60, 90), kGreen);
    } else {
      EXPECT_EQ(p.at(25, 25), kBlue);
      EXPECT_EQ(p.at(75, 75), kGreen);
      EXPECT_EQ(p.at(75, 25), kYellow);
    }
  }
}

TEST(GsGdiPaper, BlackAndWhitePaletteDrawsImagesInGrey) {
  Pictures pics;
  gditest::Paper p(imageDrawing(pics.png, {}, false), 400, 400, true);
  for (auto at : {std::make_pair(25.0, 75.0), std::make_pair(75.0, 75.0), std::make_pair(25.0, 25.0), std::make_pair(75.0, 25.0)}) {
    ODCOLORREF c = p.at(at.first, at.second);
    EXPECT_EQ(ODGETRED(c), ODGETGREEN(c)) << at.first << "," << at.second;
    EXPECT_EQ(ODGETGREEN(c), ODGETBLUE(c)) << at.first << "," << at.second;
  }
  // Yellow is lighter than blue.
  EXPECT_GT(ODGETRED(p.at(75, 25)), ODGETRED(p.at(25, 25)));
}

}  // namespace

namespace {

// A green fill of the right half of the square 0..100.
void greenRightHalf(OdDbBlockTableRecord& model) {
  auto fill = odMake<OdDbHatch>();
  fill->solidFill = true;
  fill->setColorIndex(3);
  OdDbHatch::Loop loop;
  loop.flags = OdDbHatch::kPolyline | OdDbHatch::kExternal;
  loop.points = {{50, 0}, {100, 0}, {100, 100}, {50, 100}};
  fill->loops = {loop};
  model.appendOdDbEntity(fill);
}

TEST(GsGdiPaper, TransparentBitonalImageShowsWhatLiesBeneathAsOnTheScreen) {
  const std::string file = tempPath("quillon_gdi_bitonal.png");
  // black on the left, white on the right, over the green fill
  odgsWritePng(file, 2, 2, {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255});
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent ? "transparent" : "opaque");
    const int flags = OdDbRasterImage::kShow | (transparent ? OdDbRasterImage::kTransparent : 0);
    gditest::Screen s(imageDrawing(file, {}, false, greenRightHalf, flags), 400, 400, kWhite);
    EXPECT_EQ(s.at(25, 50), kBlue) << "the black pixels in the entity's colour";
    // The white pixels lie over the green fill: an opaque image hides it, a transparent one lets
    // it through.
    EXPECT_EQ(s.at(75, 50), transparent ? kGreen : kWhite);
    gditest::Paper p(imageDrawing(file, {}, false, greenRightHalf, flags), 400, 400);
    EXPECT_EQ(p.at(25, 50), kBlue);
    EXPECT_EQ(p.at(75, 50), transparent ? kGreen : kWhite) << "the page as the screen shows it";
    EXPECT_EQ(p.at(75, 20), transparent ? kGreen : kWhite);
    EXPECT_EQ(p.at(25, 80), kBlue);
    EXPECT_EQ(p.countOf(EMR_BITBLT), 0u) << "nothing read back from the page";
  }
  std::remove(file.c_str());
}

}  // namespace
