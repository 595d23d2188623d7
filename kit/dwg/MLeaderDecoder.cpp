/*
 * Turns a multileader record into an MLeaderData by reading two streams side by side, one for
 * values and one for handles. decodeMLeader opens both and passes them to readContext, which takes
 * the leader roots, their lines and the text or block content; the entity's own style values
 * follow. Nothing in the streams is addressed by position, so fields without a use are still read
 * and dropped, and a read that is left out or moved shifts everything behind it. Counts go through
 * checkedCount before a loop relies on them.
 */
#include "kit/dwg/MLeaderDecoder.h"

#include <string>

namespace dwg {
namespace {

// Limits a count by the smallest space its elements could take, so a damaged one cannot drive a
// huge loop. With 100 bits left and points of at least 6 bits, 16 passes and 17 throws. The reader
// comes by reference, so the space is measured after the count itself was read.
size_t checkedCount(int64_t n, const BitReader& r, size_t minBitsEach) {
    if (n < 0 || static_cast<uint64_t>(n) > r.bitsLeft() / minBitsEach)
        throw DwgError("multileader count " + std::to_string(n) + " exceeds the object data");
    return static_cast<size_t>(n);
}

void readContext(BitReader& r, BitReader& h, Version v, MLeaderData& d) {
    size_t roots = checkedCount(r.BL(), r, 2);
    for (size_t i = 0; i < roots; ++i) {
        MLeaderRoot root;
        r.B();
        r.B();
        root.connection = r.threeBD();
        root.direction = r.threeBD();
        // A break is two points of three BD values, and a BD takes at least 2 bits, which makes
        // 12.
        size_t breaks = checkedCount(r.BL(), r, 12);
        for (size_t k = 0; k < breaks; ++k) {
            r.threeBD();
            r.threeBD();
        }
        r.BL();   // leader index
        root.landingDistance = r.BD();
        size_t lines = checkedCount(r.BL(), r, 2);
        for (size_t l = 0; l < lines; ++l) {
            MLeaderLine line;
            size_t points = checkedCount(r.BL(), r, 6);
            for (size_t p = 0; p < points; ++p) line.points.push_back(r.threeBD());
            // At least 4 bits each: a segment index and a pair count, both BL values of 2 bits or
            // more.
            size_t breakInfo = checkedCount(r.BL(), r, 4);
            for (size_t b = 0; b < breakInfo; ++b) {
                r.BL();   // segment index
                size_t pairs = checkedCount(r.BL(), r, 12);
                for (size_t q = 0; q < pairs; ++q) {
                    r.threeBD();
                    r.threeBD();
                }
            }
            r.BL();   // line index
            if (v >= Version::R2010) {
                r.BS();
                r.CMC();
                // The two handles of a line are taken from the handle stream while its data is
                // being read. They therefore lie line by line, ahead of the handles for the
                // content and the style.
                line.lineType = h.H();
                r.BL();
                r.BD();
                line.arrowHead = h.H();
                r.BL();
            }
            root.lines.push_back(std::move(line));
        }
        if (v >= Version::R2010) r.BS();
        d.roots.push_back(std::move(root));
    }
    d.scale = r.BD();
    d.contentBase = r.threeBD();
    d.textHeight = r.BD();
    d.arrowSize = r.BD();
    d.landingGap = r.BD();
    r.BS();
    r.BS();
    r.BS();
    r.BS();
    d.hasText = r.B();
    // Text and block exclude each other: the block flag is in the stream only when there is no
    // text, so hasBlock stays false for a text leader.
    if (d.hasText) {
        d.text = r.TV();
        d.textNormal = r.threeBD();
        d.textStyle = h.H();
        d.textLocation = r.threeBD();
        d.textDirection = r.threeBD();
        d.textRotation = r.BD();
        d.textWidth = r.BD();
        d.textHeight2 = r.BD();
        r.BD();
        r.BS();
        d.textColor = r.CMC();
        r.BS();
        r.BS();
        r.CMC();
        r.BD();
        r.BL();
        r.B();
        r.B();
        r.BS();
        r.B();
        r.BD();
        r.BD();
        r.B();
        size_t columns = checkedCount(r.BL(), r, 2);
        for (size_t c = 0; c < columns; ++c) r.BD();
        r.B();
        r.B();
    } else {
        d.hasBlock = r.B();
        if (d.hasBlock) {
            d.block = h.H();
            d.blockNormal = r.threeBD();
            d.blockLocation = r.threeBD();
            d.blockScale = r.threeBD();
            d.blockRotation = r.BD();
            r.CMC();
            for (int k = 0; k < 16; ++k) r.BD();
        }
    }
    r.threeBD();
    r.threeBD();
    r.threeBD();
    r.B();
    if (v >= Version::R2010) {
        r.BS();
        r.BS();
    }
}

}  // namespace

MLeaderData decodeMLeader(const ObjectRecord& o, Version v, uint16_t codePage) {
    ObjectRecord::Streams s;
    o.openStreams(v, codePage, s);
    BitReader& r = s.data;
    BitReader& h = s.handles;
    MLeaderData d;
    if (v >= Version::R2010) r.BS();   // version
    readContext(r, h, v, d);
    // How many handles came before this one depends on the lines and the content, so readContext
    // has to run to its end first.
    d.style = h.H();
    d.overrides = static_cast<uint32_t>(r.BL());
    d.leaderType = r.BS();
    d.leaderColor = r.CMC();
    d.leaderLineType = h.H();
    r.BL();
    r.B();
    r.B();
    d.landingDistance = r.BD();
    d.arrowHead = h.H();
    d.defaultArrowSize = r.BD();
    d.contentType = r.BS();
    d.styleTextStyle = h.H();
    r.BS();
    r.BS();
    r.BS();
    r.BS();
    d.styleTextColor = r.CMC();
    r.B();
    d.styleBlock = h.H();
    return d;   // the rest (block colour and placement defaults, labels) the kit does not use
}

}  // namespace dwg
