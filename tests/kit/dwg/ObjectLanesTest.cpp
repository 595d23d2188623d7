// Entities decoded on several threads build the database one thread builds: the same slots in the same order,
// the same objects with their owners, references and contents, the same problems in the same order and the same
// error, for every corpus drawing and for large copies whole and damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "kit/GeExtents3d.h"
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwg/DwgDatabaseBuilder.h"
#include "kit/dwg/BitReader.h"
#include "kit/dwg/Crc.h"
#include "kit/dwg/DwgFile.h"
#include "tests/kit/alloc/FailingAllocator.h"
#include "tools/bench/BenchDwg.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string handleOf(OdDbObjectId id) { return id.isNull() ? "0" : id.getHandle().asciiNarrow(); }

class Problems : public OdDbAuditInfo {
public:
    std::vector<std::string> seen;
    void printError(const OdString& name, const OdString& value, const OdString&, const OdString&) override {
        seen.push_back("error " + name.toUtf8() + ": " + value.toUtf8());
    }
    void printInfo(const OdString& info) override { seen.push_back("info " + info.toUtf8()); }
};

struct Read {
    std::string error;                 // empty when the read succeeded
    std::vector<std::string> objects;  // every slot in creation order, with what its object holds
    std::vector<std::string> problems;
};

void describe(const OdDbDatabase& db, std::vector<std::string>& out) {
    char buf[256];
    for (const OdDbStub& s : db.slots()) {
        std::string line = s.handle.asciiNarrow();
        if (const OdDbObject* o = s.object.get()) {
            line += std::string(" ") + o->dxfName() + " owner " + handleOf(o->ownerId()) + (o->isErased() ? " erased" : "");
            auto values = [&](const char* what, const OdResBufArray& items) {
                line += what;
                for (const OdResBuf& r : items) {
                    std::snprintf(buf, sizeof buf, " %d:%d:%.17g:%lld:%.17g,%.17g,%.17g:%zu:", r.code, int(r.kind), r.real,
                                  (long long)r.integer, r.point().x, r.point().y, r.point().z, r.bytes().size());
                    line += buf + r.str.toUtf8() + r.bytes();
                }
            };
            if (o->hasXData()) values(" xdata", o->xData()->items());
            if (auto* x = dynamic_cast<const OdDbXrecord*>(o)) values((" cloning " + std::to_string(x->cloning) + " data").c_str(), x->data);
            line += " extdict " + handleOf(o->extensionDictionary());
            for (OdDbObjectId r : o->reactors()) line += " reactor " + handleOf(r);
            if (o->isEntity()) {
                const auto& e = static_cast<const OdDbEntity&>(*o);
                std::snprintf(buf, sizeof buf, " layer %s ltype %s color %d/%06X/%d lw %d lts %.17g vis %d",
                              handleOf(e.layerId()).c_str(), handleOf(e.linetypeId()).c_str(), int(e.color().colorMethod()),
                              unsigned(e.color().rgb()), int(e.colorIndex()), int(e.lineWeight()), e.linetypeScale(),
                              int(e.visibility()));
                line += buf;
                OdGeExtents3d ext;   // a block reference's are its block's contents, compared there
                if (!dynamic_cast<const OdDbBlockReference*>(&e) && e.getGeomExtents(ext) == eOk && ext.isValidExtents()) {
                    std::snprintf(buf, sizeof buf, " ext %.17g,%.17g,%.17g %.17g,%.17g,%.17g", ext.minPoint().x,
                                  ext.minPoint().y, ext.minPoint().z, ext.maxPoint().x, ext.maxPoint().y, ext.maxPoint().z);
                    line += buf;
                }
                line += " graphics " + std::to_string(e.proxyGraphics().size());
                if (auto* t = dynamic_cast<const OdDbText*>(&e)) line += " text " + t->text.toUtf8() + " style " + handleOf(t->textStyle);
                if (auto* t = dynamic_cast<const OdDbMText*>(&e)) {
                    std::snprintf(buf, sizeof buf, " columns %d width %.17g background %d", int(t->columnType), t->width,
                                  int(t->backgroundFlags));
                    line += " mtext " + t->contents.toUtf8() + buf;
                }
                if (auto* r = dynamic_cast<const OdDbBlockReference*>(&e)) line += " block " + handleOf(r->blockRecord);
                if (auto* d = dynamic_cast<const OdDbDimension*>(&e))
                    line += " dimblock " + handleOf(d->blockRecord) + " dimstyle " + handleOf(d->dimStyle);
            }
            if (auto* b = dynamic_cast<const OdDbBlockTableRecord*>(o)) {
                line += " name " + b->name.toUtf8() + " entities";
                for (OdDbObjectId id : b->entityIds) line += " " + handleOf(id);
            } else if (auto* r = dynamic_cast<const OdDbSymbolTableRecord*>(o)) {
                line += " name " + r->getName().toUtf8();
                if (auto* style = dynamic_cast<const OdDbTextStyleTableRecord*>(o)) line += " typeface " + style->typeface.toUtf8();
            }
        }
        out.push_back(std::move(line));
    }
    out.push_back("objects " + std::to_string(db.numObjects()) + " handseed " + db.handseed().asciiNarrow());
}

Read readWith(const Bytes& file, bool recover, unsigned threads) {
    Read r;
    Problems audit;
    OdDbReadOptions options;
    options.recover = recover;
    options.audit = &audit;
    dwg::ProblemSink sink = [&](const dwg::Problem& p) { audit.seen.push_back("file " + p.where + ": " + p.message); };
    try {
        dwg::DwgFile f = dwg::DwgFile::inPlace(file.data(), file.size(), recover ? dwg::ReadMode::Recover : dwg::ReadMode::Strict, sink);
        OdDbDatabasePtr db = DwgDatabaseBuilder(f, options, threads).build();
        describe(*db, r.objects);
    } catch (const dwg::DwgError& e) {
        r.error = std::string("DwgError ") + e.what();
    } catch (const OdError& e) {
        r.error = std::string("OdError ") + e.what();
    }
    r.problems = audit.seen;
    return r;
}

// Reads with one thread and with several, strict and recovering; returns the slots of the recovering read.
size_t expectSameRead(const Bytes& file, const std::string& what, std::initializer_list<unsigned> threadCounts = {2, 4}) {
    size_t objects = 0;
    for (bool recover : {true, false}) {
        SCOPED_TRACE(what + (recover ? " recovering" : " strict"));
        const Read one = readWith(file, recover, 1);
        for (unsigned threads : threadCounts) {
            const Read many = readWith(file, recover, threads);
            EXPECT_EQ(many.error, one.error) << threads << " threads";
            EXPECT_EQ(many.problems, one.problems) << threads << " threads";
            EXPECT_EQ(many.objects.size(), one.objects.size()) << threads << " threads";
            size_t same = 0;   // the first slot that differs is the one worth seeing
            while (same < one.objects.size() && same < many.objects.size() && many.objects[same] == one.objects[same]) ++same;
            if (same < one.objects.size() && same < many.objects.size())
                EXPECT_EQ(many.objects[same], one.objects[same]) << threads << " threads, slot " << same;
        }
        if (recover) objects = one.objects.size();
    }
    return objects;
}

std::vector<std::string> corpusDrawings(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string path = dir + "/" + name;
            if (name.size() > 4 && (name.substr(name.size() - 4) == ".dwg" || name.substr(name.size() - 4) == ".DWG"))
                out.push_back(path);
            else if (name.find('.') == std::string::npos)
                for (const std::string& inner : corpusDrawings(path)) out.push_back(inner);
        }
        closedir(d);
    }
    return out;
}

TEST(ObjectLanes, EveryCorpusDrawingAsOnOneThread) {
    const std::vector<std::string> drawings = corpusDrawings(std::string(QUILLON_CORPUS_DIR) + "/dwg");
    if (drawings.empty()) GTEST_SKIP() << "corpus drawings absent";
    for (const std::string& path : drawings) expectSameRead(load(path), path);
}

// Objects of a copy to damage: in the middle of a run of objects that one thread decodes, the first of a batch,
// and one in the last batch.
std::vector<size_t> victims(size_t objects) { return {3000, 4096, objects - 500}; }

TEST(ObjectLanes, LargeCopiesWholeAndDamagedAsOnOneThread) {
    size_t drawings = 0;
    for (const char* name : {"example_2000.dwg", "example_2004.dwg", "example_2007.dwg", "example_2018.dwg"}) {
        const Bytes source = load(std::string(QUILLON_CORPUS_DIR) + "/dwg/" + name);
        if (source.empty()) continue;
        ++drawings;
        const Bytes big = benchdwg::multiply(source.data(), source.size(), 20000).file;
        EXPECT_GT(expectSameRead(big, std::string(name) + " x20000", {4}), 20000u);
        dwg::DwgFile f = dwg::DwgFile::inPlace(big.data(), big.size());
        if (f.version() <= dwg::Version::R2000) {
            // The objects lie in the file as they are: break single objects, each in its own way.
            for (size_t i : victims(f.objectMap().size())) {
                const dwg::ObjectRecord o = f.object(i);
                const size_t at = o.offset, data = size_t(o.body - big.data()) + o.dataStartBit / 8;
                Bytes values = big;   // its own data: the entity decodes to other values or fails
                for (size_t k = 0; k < 6; ++k) values[data + k] ^= 0xA5;
                expectSameRead(values, std::string(name) + " object " + std::to_string(i) + " data", {4});
                Bytes size = big;   // its size: the object cannot be parsed
                size[at] = 0xFF;
                size[at + 1] = 0xFF;
                expectSameRead(size, std::string(name) + " object " + std::to_string(i) + " size", {4});
            }
        } else {
            // Compressed pages: a changed byte spoils a page's objects (or the page).
            for (size_t part : {3, 5, 8}) {
                Bytes changed = big;
                changed[changed.size() * part / 10] ^= 0x5A;
                expectSameRead(changed, std::string(name) + " changed at " + std::to_string(part) + "/10", {4});
            }
        }
    }
    if (!drawings) GTEST_SKIP() << "corpus drawings absent";
}

// Extended data is converted in parts on several threads while the entities find their owners: a block that
// cannot be decoded (an item code no writer uses) is the same problem in the same place, after those of the owners,
// and in a strict read the error is the first of them.
TEST(ObjectLanes, DamagedExtendedDataAsOnOneThread) {
    const Bytes source = load(std::string(QUILLON_CORPUS_DIR) + "/dwg/example_2000.dwg");
    if (source.empty()) GTEST_SKIP() << "corpus drawing absent";
    const Bytes big = benchdwg::multiply(source.data(), source.size(), 20000).file;
    dwg::DwgFile f = dwg::DwgFile::inPlace(big.data(), big.size());
    const size_t objects = f.objectMap().size();
    std::vector<size_t> damaged;   // the first object with extended data from each of these places on
    for (size_t from : {size_t(2000), objects / 2, objects - 400}) {
        for (size_t i = from; i < objects; ++i) {
            const dwg::ObjectRecord o = f.object(i);
            if (o.eed.empty() || !o.crcOk || o.eed.front().bytes.empty()) continue;
            damaged.push_back(i);
            break;
        }
    }
    ASSERT_EQ(damaged.size(), 3u) << "the copy has too few objects with extended data";
    // An entity that names its owner by an absolute handle, which becomes all ones: a handle no object has.
    size_t orphan = objects;
    for (size_t i = 0; i < objects && orphan == objects; ++i) {
        const dwg::ObjectRecord o = f.object(i);
        if (o.isEntity && o.entMode == 0 && o.hasOwner && o.crcOk && o.owner.code == 4 && o.owner.counter >= 2) orphan = i;
    }
    ASSERT_LT(orphan, objects) << "no entity of the copy names its owner by handle";
    const unsigned ownerBytes = f.object(orphan).owner.counter;
    ASSERT_GT(uint64_t(1) << (8 * ownerBytes), f.objectMap().back().handle + 1);
    // Writes a byte at a bit of an object's body and mends the object's CRC.
    auto rewrite = [&](Bytes& file, size_t index, size_t bit, uint8_t value) {
        const dwg::ObjectRecord o = f.object(index);
        uint8_t* start = file.data() + o.offset;
        uint8_t* body = file.data() + (o.body - big.data());
        for (size_t k = 0; k < 8; ++k) {
            const uint8_t mask = uint8_t(0x80 >> ((bit + k) & 7));
            uint8_t& b = body[(bit + k) >> 3];
            b = uint8_t((value >> (7 - k)) & 1 ? b | mask : b & ~mask);
        }
        const size_t covered = size_t(body - start) + o.size;
        const uint16_t crc = dwg::crc16(start, covered, 0xC0C1);
        start[covered] = uint8_t(crc);
        start[covered + 1] = uint8_t(crc >> 8);
    };
    // The first item's code: after the type, the size in bits, the handle, the block's size and application.
    auto firstItemBit = [&](size_t index) {
        const dwg::ObjectRecord o = f.object(index);
        dwg::BitReader r(o.body, o.size, f.version());
        r.OT();
        r.RL();
        r.H();
        r.BS();
        r.H();
        return r.bitPos();
    };
    const struct {
        size_t blocks;   // damaged extended data blocks, from the first of `damaged` on
        bool orphaned;   // and an entity before them named an owner that is not there
        bool wide;       // by an offset below its own handle: a handle past 32 bits
        const char* firstError;
    } cases[] = {
        {1, false, false, "unknown extended data code 1099"},
        {2, false, false, "unknown extended data code 1099"},
        {3, false, false, "unknown extended data code 1099"},
        {3, true, false, "has no owner"},
        {1, true, true, "has no owner"},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.blocks) + " objects with damaged extended data" +
                                 (c.orphaned ? c.wide ? ", an orphan by a wide handle" : ", an orphan" : "");
        Bytes changed = big;
        for (size_t k = 0; k < c.blocks; ++k) rewrite(changed, damaged[k], firstItemBit(damaged[k]), 99);
        if (c.orphaned)
            for (unsigned k = 0; k < ownerBytes; ++k) rewrite(changed, orphan, f.object(orphan).handleStartBit + 8 + 8 * k, 0xFF);
        if (c.wide) {
            rewrite(changed, orphan, f.object(orphan).handleStartBit, uint8_t(0xC0 | ownerBytes));
            dwg::DwgFile g = dwg::DwgFile::inPlace(changed.data(), changed.size());
            ASSERT_GE(g.object(orphan).owner.absolute(g.object(orphan).handle), uint64_t(1) << 32) << what;
        }
        expectSameRead(changed, what, {2, 4});
        const Read recovered = readWith(changed, true, 4);
        std::vector<std::string> seen;   // the problems told of the damage, in order
        for (const std::string& p : recovered.problems)
            if (p.find("unknown extended data code 1099") != std::string::npos || p.find("has no owner") != std::string::npos) seen.push_back(p);
        ASSERT_EQ(seen.size(), c.blocks + (c.orphaned ? 1 : 0)) << what;
        if (c.orphaned) EXPECT_NE(seen.front().find("has no owner"), std::string::npos) << what;
        EXPECT_NE(readWith(changed, false, 4).error.find(c.firstError), std::string::npos) << what;
    }
}

// A failed allocation on a worker, or on the caller while workers run, is the out-of-memory error of the read.
TEST(ObjectLanes, FailedAllocationOnAWorkerIsOutOfMemory) {
    const Bytes source = load(std::string(QUILLON_CORPUS_DIR) + "/dwg/example_2018.dwg");
    if (source.empty()) GTEST_SKIP() << "corpus drawing absent";
    const Bytes big = benchdwg::multiply(source.data(), source.size(), 20000).file;
    for (bool recover : {false, true}) {
        SCOPED_TRACE(recover ? "recovering" : "strict");
        auto read = [&] {
            OdDbAuditInfo audit;
            OdDbReadOptions options;
            options.recover = recover;
            options.audit = &audit;
            try {
                dwg::DwgFile f = dwg::DwgFile::inPlace(big.data(), big.size(), recover ? dwg::ReadMode::Recover : dwg::ReadMode::Strict);
                DwgDatabaseBuilder(f, options, 4).build();
            } catch (const std::bad_alloc&) {
                odThrowOutOfMemory("the DWG file needs more memory than is free");
            }
        };
        // How many allocations a read makes varies a little with how many objects the lanes leave to be built when
        // joined (those naming slots not made yet): the fewest of a few reads, so that every k below is reached.
        long total = kittest::countAllocations(read);
        for (int again = 0; again < 2; ++again) total = std::min(total, kittest::countAllocations(read));
        ASSERT_GT(total, 20000);
        for (long k = total / 3; k < total; k += total / 40)
            EXPECT_TRUE(kittest::failsAsOutOfMemory(k, read)) << "allocation " << k << " failed and the read went on";
    }
}

}  // namespace
