/*
 * Walks the records of a W2D stream, either to build entities or only to measure them. Both
 * functions pull one record at a time from a tokenizer into a reused W2dOp, and keep what came
 * before any damage. The import hands each record to a builder in stream order, while the
 * measuring pass tracks visibility itself.
 */
#include "kit/dwf/W2dReader.h"
#include "kit/AuditInfo.h"
#include "kit/dwf/W2dBuilder.h"
#include "kit/dwf/W2dTokenizer.h"
#include <algorithm>

namespace {

void report(OdDbAuditInfo* audit, const W2dTokenizer& tokens, const OdError& e) {
  if (!audit) return;
  OdString where;
  where.format(L"byte %llu", static_cast<unsigned long long>(tokens.offset()));
  audit->reportError(L"W2D stream", where, OdString(e.what()), L"the rest of the stream is skipped");
}

}  // namespace

void odReadW2d(const uint8_t* data, size_t size, const W2dTarget& target, const W2dImportOptions& options) {
  // Made outside the try, so data refused by the tokenizer's constructor reaches the caller as an
  // exception instead of an audit entry.
  W2dTokenizer tokens(data, size);
  W2dBuilder builder(target, options);
  W2dOp op;
  try {
    while (tokens.next(op)) builder.apply(op);
  } catch (const OdError& e) {
    // A stream too large for memory or the limits fails the import; a damaged or cut-off one keeps what was
    // read before the damage.
    if (e.code() == eOutOfMemory) throw;
    report(target.audit, tokens, e);
  }
  if (target.audit && tokens.skipped()) {
    OdString info;
    info.format(L"W2D stream: %llu opcodes of no use to the drawing skipped", static_cast<unsigned long long>(tokens.skipped()));
    target.audit->printInfo(info);
  }
}

bool odW2dExtents(const uint8_t* data, size_t size, OdGeExtents3d& extents) {
  extents = OdGeExtents3d();
  W2dTokenizer tokens(data, size);
  W2dOp op;
  bool visible = true, any = false;
  // Adds the square of half-size grow around p; with grow 0 both corners are p itself.
  auto addPoint = [&](const W2dPoint& p, double grow = 0) {
    extents.addPoint(OdGePoint3d(double(p.x) - grow, double(p.y) - grow, 0));
    extents.addPoint(OdGePoint3d(double(p.x) + grow, double(p.y) + grow, 0));
    any = true;
  };
  try {
    while (tokens.next(op)) {
      switch (op.kind) {
        case W2dOp::kVisibility: visible = op.flag; break;
        case W2dOp::kLines: case W2dOp::kPolyline: case W2dOp::kPolytriangle: case W2dOp::kGouraudPolytriangle:
        case W2dOp::kGouraudPolyline: case W2dOp::kPolymarker: case W2dOp::kContour: case W2dOp::kBezier:
        case W2dOp::kImage:
          if (visible) for (const auto& p : op.points) addPoint(p);
          break;
        case W2dOp::kCircle: case W2dOp::kEllipse:
          // The larger radius is used both ways, which covers an ellipse at any tilt: centre (100,
          // 50) with radii 30 and 10 gives (70, 20) to (130, 80).
          if (visible && !op.points.empty()) addPoint(op.points[0], double(std::max(op.radius, op.radius2)));
          break;
        case W2dOp::kText:
          if (!visible || op.points.empty()) break;
          addPoint(op.points[0]);
          // Without bounds, text counts only by its position.
          if (op.hasBounds) for (const auto& p : op.bounds) addPoint(p);
          break;
        default: break;
      }
    }
  } catch (const OdError&) {
    // What was read before the damage still counts.
  }
  return any;
}
