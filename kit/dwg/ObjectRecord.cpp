/*
 * Finds where one object's bytes lie, reads the header its type shares with others, and records
 * where its data, strings and handles begin and end as bit positions. parseObject fills an
 * ObjectRecord from the buffer, and openStreams later turns the stored positions into three
 * readers for the type-specific decoding. The record holds a pointer into the caller's buffer, not
 * a copy, so that buffer must outlive both steps. Damage found during the parse is thrown as
 * DwgError, while objectBytesEnd only reads the size fields and falls back to the buffer's end.
 */
#include "kit/dwg/ObjectRecord.h"

#include <string>

#include "kit/dwg/Crc.h"

namespace dwg {

bool isFixedEntityType(uint16_t t) {
    // 0x2A (Dictionary) lies just past this range and is missing from the list below, so it comes
    // out as a non-entity.
    if (t >= 0x01 && t <= 0x29) return t != 0x09;
    switch (t) {
        case 0x2B: case 0x2C: case 0x2D: case 0x2E: case 0x2F: case 0x4A: case 0x4D: case 0x4E:
        case ObjectType::ProxyEntity:
            return true;
        default:
            return false;
    }
}

void ObjectRecord::reset() {
    // Field by field: one record is reused for every object of a file, and its lists keep their room.
    handle = mapHandle = 0;
    type = 0;
    isEntity = crcOk = false;
    offset = 0;
    size = 0;
    body = nullptr;
    readable = dataStartBit = dataEndBit = stringStartBit = stringEndBit = handleStartBit = handleEndBit = 0;
    eed.clear();
    numReactors = 0;
    xdicMissing = hasDsBinary = hasGraphics = false;
    graphicsSize = 0;
    graphicsStartBit = 0;
    entMode = 0;
    noLinks = true;
    byLayerLtype = false;
    color = Color();
    ltypeScale = 1.0;
    ltypeFlags = plotStyleFlags = materialFlags = shadowFlags = 0;
    fullVisualStyle = faceVisualStyle = edgeVisualStyle = false;
    invisible = 0;
    lineWeight = 0;
    hasOwner = false;
    owner = xdictionary = layer = ltype = prevEntity = nextEntity = colorBook = material = plotStyle = HandleRef();
    reactors.clear();
    specificHandlesBit = 0;
}

// Needs a record that parseObject has finished, since all the limits come from its bit positions.
// The data reader keeps a pointer to s.strings, so s must stay in place while its readers are
// used.
void ObjectRecord::openStreams(Version v, uint16_t codePage, Streams& s) const {
    s.data = BitReader(body, size, v, readable);
    s.data.setCodePage(codePage);
    s.strings = s.data;   // copies while the reader spans the object: no set-up again
    s.handles = s.data;
    s.data.limitTo(dataEndBit);
    s.data.seekBit(dataStartBit);
    if (stringEndBit > stringStartBit) {
        s.strings.limitTo(stringEndBit);
        s.strings.seekBit(stringStartBit);
        s.data.setStringStream(&s.strings);
    } else if (v >= Version::R2007) {
        // No strings stored: a string reader with nothing left to read is attached all the same.
        s.strings.limitTo(0);
        s.data.setStringStream(&s.strings);
    }
    s.handles.limitTo(handleEndBit);
    // Zero means the common handles were not walked to their end; the reader then starts at the
    // first handle of the stream.
    s.handles.seekBit(specificHandlesBit ? specificHandlesBit : handleStartBit);
}

size_t objectBytesEnd(const uint8_t* buf, size_t bufSize, size_t offset, Version v) {
    if (offset >= bufSize) return bufSize;
    try {
        BitReader head(buf + offset, bufSize - offset, v);
        const uint64_t size = head.MS();
        if (v >= Version::R2010) head.UMC();
        // Size field bytes, body, 2 CRC bytes and 16 spare ones. With offset 100, a 2-byte size
        // field and size 50, the end is 100 + 2 + 50 + 2 + 16 = 170.
        const uint64_t end = offset + head.bitPos() / 8 + size + 2 + 16;
        return end < bufSize ? size_t(end) : bufSize;
    } catch (const DwgError&) {
        return bufSize;
    }
}

ObjectRecord parseObject(const uint8_t* buf, size_t bufSize, size_t offset, Version v,
                         uint16_t codePage, const std::vector<uint8_t>& classIsEntity) {
    ObjectRecord o;
    parseObject(buf, bufSize, offset, v, codePage, classIsEntity, o);
    return o;
}

void parseObject(const uint8_t* buf, size_t bufSize, size_t offset, Version v, uint16_t codePage,
                 const std::vector<uint8_t>& classIsEntity, ObjectRecord& o, bool checkCrc) {
    // Clears mapHandle too, and nothing below sets it, so a caller that keeps it must assign it
    // after the parse. If a later step throws, the record stays partly filled.
    o.reset();
    o.offset = offset;
    if (offset >= bufSize) throw DwgError("object offset outside the objects data");
    BitReader head(buf + offset, bufSize - offset, v);
    o.size = head.MS();
    uint64_t handleBits = 0;
    if (v >= Version::R2010) handleBits = head.UMC();   // the body starts after it
    size_t msBytes = head.bitPos() / 8;
    if (o.size == 0 || o.size > bufSize - offset - msBytes)
        throw DwgError("object size " + std::to_string(o.size) + " runs past the data");
    o.body = buf + offset + msBytes;
    o.readable = bufSize - offset - msBytes;
    if (bufSize - offset - msBytes - o.size >= 2) {
        const uint8_t* c = o.body + o.size;
        // The CRC is stored low byte first (34 12 gives 0x1234) and covers the size field as well
        // as the body. With fewer than two bytes after the body, crcOk stays false even when
        // checkCrc is off.
        uint16_t stored = static_cast<uint16_t>(c[0] | (c[1] << 8));
        o.crcOk = !checkCrc || crc16(buf + offset, msBytes + o.size, 0xC0C1) == stored;
    }

    BitReader r(o.body, o.size, v, o.readable);
    r.setCodePage(codePage);
    size_t endBit = size_t(o.size) * 8;
    if (v >= Version::R2010) {
        if (handleBits > endBit) throw DwgError("handle stream larger than the object");
        // The handle stream takes the object's last bits: 40 bytes are 320 bits, so 64 handle bits
        // put the data end at bit 256.
        o.dataEndBit = endBit - static_cast<size_t>(handleBits);
    }
    o.type = r.OT();
    if (v >= Version::R2000 && v < Version::R2010) o.dataEndBit = r.RL();
    // Class types index the list from 500, so type 503 looks at entry 3; a type past the list's
    // end counts as a non-entity. The proxies, 498 and 499, go through isFixedEntityType.
    o.isEntity = o.type >= 500 && o.type != ObjectType::ProxyEntity && o.type != ObjectType::ProxyObject
                     ? size_t(o.type) - 500 < classIsEntity.size() && classIsEntity[size_t(o.type) - 500]
                     : isFixedEntityType(o.type);
    o.handle = r.H().value;

    for (int guard = 0;; ++guard) {
        // The cast keeps sizes above 32767 positive; a size of 0 ends the list.
        int size = static_cast<uint16_t>(r.BS());
        if (size == 0) break;
        if (guard > 4096) throw DwgError("too many extended data blocks");
        ExtendedData e;
        e.app = r.H();
        // Checked before the resize, so a damaged size allocates nothing.
        if (static_cast<size_t>(size) > r.bitsLeft() / 8) throw DwgError("extended data runs past the object");
        e.bytes.resize(size);
        r.readBytes(e.bytes.data(), size);
        o.eed.push_back(std::move(e));
    }

    if (o.isEntity) {
        o.hasGraphics = r.B();
        if (o.hasGraphics) {
            o.graphicsSize = v >= Version::R2010 ? r.BLL() : r.RL();
            // Compared in bytes, so the multiplication by 8 below cannot overflow.
            if (o.graphicsSize > r.bitsLeft() / 8) throw DwgError("graphics run past the object");
            o.graphicsStartBit = r.bitPos();
            r.seekBit(r.bitPos() + static_cast<size_t>(o.graphicsSize) * 8);
        }
    }
    // These releases store the data size only here, after the graphics, so the range check has to
    // wait until now.
    if (v <= Version::R14) o.dataEndBit = r.RL();
    if (o.dataEndBit > endBit || o.dataEndBit < r.bitPos())
        throw DwgError("object data size " + std::to_string(o.dataEndBit) + " outside the object");
    // Must be taken before the string stream is split off, because dataEndBit moves down below
    // while the handles stay where they are.
    o.handleStartBit = o.dataEndBit;
    o.handleEndBit = endBit;
    // The other streams' readers are copies of this one while it still spans the object: no set-up again.
    BitReader h = r;

    // 2007+: the string stream sits at the end of the data stream, flagged by its last bit.
    if (v >= Version::R2007) {
        if (o.dataEndBit == 0) throw DwgError("empty data stream");
        size_t flagBit = o.dataEndBit - 1;
        BitReader s = h;
        s.seekBit(flagBit);
        if (s.B()) {
            if (flagBit < 16) throw DwgError("string stream size outside the object");
            // The 16-bit size sits just before the flag. With the data end at 256, the flag is bit
            // 255 and the size starts at 239; a size of 80 puts the strings at 159 to 239 and the
            // data end at 159.
            size_t p = flagBit - 16;
            s.seekBit(p);
            size_t strSize = s.RS();
            if (strSize & 0x8000) {
                if (p < 16) throw DwgError("string stream size outside the object");
                p -= 16;
                s.seekBit(p);
                size_t hi = s.RS();
                // The top bit announces a second word, stored before the first, with the higher
                // bits: 0x8005 and 1 give 5 + 32768 = 32773 bits.
                strSize = (strSize & 0x7FFF) | (hi << 15);
            }
            if (strSize > p) throw DwgError("string stream larger than the object");
            o.stringStartBit = p - strSize;
            o.stringEndBit = p;
        }
        o.dataEndBit = o.stringEndBit > o.stringStartBit ? o.stringStartBit : flagBit;
        if (o.dataEndBit < r.bitPos()) throw DwgError("string stream overlaps the object header");
        r.limitTo(o.dataEndBit);
    } else {
        r.limitTo(o.dataEndBit);
    }

    if (o.isEntity) {
        // These fields have no markers of their own, so a read skipped or added for a release
        // shifts every value after it, dataStartBit included.
        o.entMode = r.BB();
        o.numReactors = static_cast<uint32_t>(r.BL());
        if (v >= Version::R2004) o.xdicMissing = r.B();
        if (v >= Version::R2013) o.hasDsBinary = r.B();
        if (v <= Version::R14) o.byLayerLtype = r.B();
        if (v <= Version::R2000) o.noLinks = r.B();   // 2004+ stores no entity links
        o.color = r.ENC();
        o.ltypeScale = r.BD();
        if (v >= Version::R2000) {
            o.ltypeFlags = r.BB();
            o.plotStyleFlags = r.BB();
        }
        if (v >= Version::R2007) {
            o.materialFlags = r.BB();
            o.shadowFlags = r.RC();
        }
        if (v >= Version::R2010) {
            o.fullVisualStyle = r.B();
            o.faceVisualStyle = r.B();
            o.edgeVisualStyle = r.B();
        }
        o.invisible = r.BS();
        if (v >= Version::R2000) o.lineWeight = r.RC();
    } else {
        o.numReactors = static_cast<uint32_t>(r.BL());
        if (v >= Version::R2004) o.xdicMissing = r.B();
        if (v >= Version::R2013) o.hasDsBinary = r.B();
    }
    o.dataStartBit = r.bitPos();

    // Common handle references.
    h.seekBit(o.handleStartBit);
    // A handle takes at least one byte, so 64 bits left allow at most 8 reactors. A negative
    // count, turned into a huge one by the cast, also stops here before the loop.
    if (o.numReactors > h.bitsLeft() / 8) throw DwgError("reactor count exceeds the handle stream");
    o.hasOwner = !o.isEntity || o.entMode == 0;
    if (o.hasOwner) o.owner = h.H();
    for (uint32_t i = 0; i < o.numReactors; ++i) o.reactors.push_back(h.H());
    if (!o.xdicMissing) o.xdictionary = h.H();
    if (o.isEntity) {
        if (v <= Version::R14) {
            // The layer comes before the entity links here, but after them and the color book
            // handle from R2000 on.
            o.layer = h.H();
            if (!o.byLayerLtype) o.ltype = h.H();
        }
        if (v <= Version::R2000 && !o.noLinks) {
            o.prevEntity = h.H();
            o.nextEntity = h.H();
        }
        if (v >= Version::R2004 && o.color.hasBookHandle) o.colorBook = h.H();
        if (v >= Version::R2000) {
            o.layer = h.H();
            if (o.ltypeFlags == 3) o.ltype = h.H();
        }
        if (v >= Version::R2007 && o.materialFlags == 3) o.material = h.H();
        if (v >= Version::R2000 && o.plotStyleFlags == 3) o.plotStyle = h.H();
        if (v >= Version::R2010) {
            // The value is dropped, but the handle must be read so that specificHandlesBit lands
            // behind it.
            if (o.fullVisualStyle) h.H();
            if (o.faceVisualStyle) h.H();
            if (o.edgeVisualStyle) h.H();
        }
    }
    o.specificHandlesBit = h.bitPos();
}

}  // namespace dwg
