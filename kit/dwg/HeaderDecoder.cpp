/*
 * Decodes the raw header stream into named values and the fields the viewer uses.
 * decodeHeaderVariables sets up the bit readers, which from R2007 on means splitting the stream
 * into data, text and handle parts, and then runs a HeaderWalk. The walk is one fixed sequence of
 * reads with branches on the version; nothing in the stream names a variable, so position alone
 * decides what a value is. One extra, missing or swapped read therefore garbles everything after
 * it. Values are appended to hv.values in stored order, and some are also copied into fields of
 * their own.
 */
#include "kit/dwg/HeaderDecoder.h"

#include "kit/dwg/BitReader.h"

namespace dwg {
namespace {

// Lineweights by their 5-bit index, as DXF writes them.
int lineWeightValue(int index) {
    // The table covers indexes 0 to 23, so index 3 gives 13. Indexes 29 and 30 map to the special
    // values -1 and -2, and the rest, 24 to 28 and 31, fall through to -3.
    static const int16_t kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    if (index >= 0 && index < int(sizeof kWeights / sizeof kWeights[0])) return kWeights[index];
    if (index == 29) return -1;
    if (index == 30) return -2;
    return -3;
}

// Walks the header variables in their stored order, recording each under its DXF name and keeping
// the ones the viewer models.
class HeaderWalk {
public:
    // Before R2007 both reader arguments are the same object, so handle reads advance the data
    // position too. That is why h.H() calls must keep their place among the other reads.
    HeaderWalk(Version v, BitReader& data, BitReader& handles, std::vector<HeaderValue>& values)
        : v_(v), r(data), h(handles), values_(values) {}

    void run(HeaderVariables& out) {
        if (v_ >= Version::R2013) put("REQUIREDVERSIONS", 160, int64_t(r.BLL()));
        // Bare reads like these record nothing; they only move the reader past values that are not
        // kept.
        r.BD(); r.BD(); r.BD(); r.BD();
        r.TV(); r.TV(); r.TV(); r.TV();
        r.BL(); r.BL();
        if (v_ <= Version::R14) r.BS();
        if (v_ < Version::R2004) h.H();   // current viewport entity header
        b("DIMASO"); b("DIMSHO");
        if (v_ <= Version::R14) r.B();     // DIMSAV
        b("PLINEGEN"); b("ORTHOMODE"); b("REGENMODE");
        // The helpers return what they recorded, so one read serves both the list and the field.
        out.fillMode = b("FILLMODE");
        b("QTEXTMODE");
        out.psLtScale = b("PSLTSCALE");
        b("LIMCHECK");
        if (v_ <= Version::R14) b("BLIPMODE");
        if (v_ >= Version::R2004) r.B();
        b("USRTIMER"); b("SKPOLY");
        out.angDir = b("ANGDIR");
        b("SPLFRAME");
        if (v_ <= Version::R14) { b("ATTREQ"); b("ATTDIA"); }
        out.mirrText = b("MIRRTEXT");
        b("WORLDVIEW");
        if (v_ <= Version::R14) r.B();     // WIREFRAME
        out.tileMode = b("TILEMODE");
        b("PLIMCHECK"); b("VISRETAIN");
        if (v_ <= Version::R14) b("DELOBJ");
        b("DISPSILH");
        r.B();                             // PELLIPSE
        bs("PROXYGRAPHICS");
        if (v_ <= Version::R14) bs("DRAGMODE");
        bs("TREEDEPTH");
        out.lunits = bs("LUNITS");
        out.luprec = bs("LUPREC");
        out.aunits = bs("AUNITS");
        out.auprec = bs("AUPREC");
        if (v_ <= Version::R14) bs("OSMODE");
        bs("ATTMODE");
        if (v_ <= Version::R14) bs("COORDS");
        out.pdMode = bs("PDMODE");
        if (v_ <= Version::R14) bs("PICKSTYLE");
        if (v_ >= Version::R2004) { r.BL(); r.BL(); r.BL(); }
        // The order of names in this list is the stored order, as in the other name loops of this
        // class.
        for (const char* n : {"USERI1", "USERI2", "USERI3", "USERI4", "USERI5", "SPLINESEGS", "SURFU", "SURFV",
                              "SURFTYPE", "SURFTAB1", "SURFTAB2", "SPLINETYPE", "SHADEDGE", "SHADEDIF", "UNITMODE"})
            bs(n);
        out.maxActVp = bs("MAXACTVP");
        bs("ISOLINES"); bs("CMLJUST"); bs("TEXTQLTY");
        out.ltScale = bd("LTSCALE");
        out.textSize = bd("TEXTSIZE");
        bd("TRACEWID"); bd("SKETCHINC"); bd("FILLETRAD"); bd("THICKNESS");
        out.angBase = bd("ANGBASE", 50);
        out.pdSize = bd("PDSIZE");
        for (const char* n : {"PLINEWID", "USERR1", "USERR2", "USERR3", "USERR4", "USERR5", "CHAMFERA", "CHAMFERB",
                              "CHAMFERC", "CHAMFERD", "FACETRES", "CMLSCALE"})
            bd(n);
        out.celtScale = bd("CELTSCALE");
        tv("MENU", 1);   // 2007+ files carry it too
        date("TDCREATE");
        date("TDUPDATE");
        if (v_ >= Version::R2004) { r.BL(); r.BL(); r.BL(); }
        date("TDINDWG");
        date("TDUSRTIMER");
        put("CECOLOR", 62, int64_t(r.CMC().index));
        HandleRef seed = r.H();            // in the data stream in every release
        out.handSeed = seed.value;
        // Built by hand because handle() would read from h, while this value has already been read
        // from r.
        values_.push_back(HeaderValue{"HANDSEED", 5, HeaderValue::Handle});
        values_.back().handle = seed;
        out.currentLayer = name("CLAYER", 8);
        name("TEXTSTYLE", 7);
        name("CELTYPE", 6);
        if (v_ >= Version::R2007) handle("CMATERIAL", 347);
        name("DIMSTYLE", 2);
        name("CMLSTYLE", 2);
        if (v_ >= Version::R2000) bd("PSVPSCALE");
        // Paper space is stored before model space. Both go into the value list, but only the
        // model's extents, limits and base point are copied to out; paper is read into a local
        // that is then dropped.
        Space paper, model;
        spaceBlock(paper, true);
        spaceBlock(model, false);
        out.extMin = model.extMin;
        out.extMax = model.extMax;
        out.insBase = model.insBase;
        out.limMin = model.limMin;
        out.limMax = model.limMax;
        // In R14 and older these two are stored later, among the dimension variables, as 8-bit
        // text.
        if (v_ >= Version::R2000) { tv("DIMPOST", 1); tv("DIMAPOST", 1); }
        dimensionVariables();
        // The control object references have no names in the stream, so each is known only by its
        // place in this run.
        out.blockControl = h.H();
        out.layerControl = h.H();
        out.styleControl = h.H();
        out.ltypeControl = h.H();
        out.viewControl = h.H();
        out.ucsControl = h.H();
        out.vportControl = h.H();
        out.appIdControl = h.H();
        out.dimStyleControl = h.H();
        // Stored up to R2000 only; in later versions the field keeps an empty reference unless the
        // caller had set it.
        if (v_ <= Version::R2000) out.vpEntHdrControl = h.H();
        h.H(); h.H();                          // ACAD_GROUP, ACAD_MLINESTYLE
        out.dictionaryNamedObjects = h.H();
        if (v_ >= Version::R2000) {
            r.BS(); r.BS();                    // TSTACKALIGN, TSTACKSIZE
            tv("HYPERLINKBASE", 1);
            tv("STYLESHEET", 1);
            h.H(); h.H(); h.H();               // LAYOUTS, PLOTSETTINGS, PLOTSTYLES
        }
        if (v_ >= Version::R2004) { h.H(); h.H(); }   // MATERIALS, COLORS
        if (v_ >= Version::R2007) h.H();               // VISUALSTYLE
        // Skipped without being recorded, but it must be consumed so that the block references at
        // the end line up.
        if (v_ >= Version::R2013) h.H();
        if (v_ >= Version::R2000) {
            // One word packs several settings. For 0x0A63 the low five bits give index 3, so
            // CELWEIGHT is 13; ENDCAPS is 3, JOINSTYLE 0, LWDISPLAY 0, XEDIT 1 and EXTNAMES 1.
            uint32_t flags = static_cast<uint32_t>(r.BL());
            // Bits 0x0200 and 0x0400 are stored inverted: a set bit means the setting is off.
            out.lwDisplay = !(flags & 0x0200);
            put("CELWEIGHT", 370, lineWeightValue(int(flags & 0x1F)));
            put("ENDCAPS", 280, (flags & 0x60) >> 5);
            put("JOINSTYLE", 280, (flags & 0x180) >> 7);
            put("LWDISPLAY", 290, out.lwDisplay ? 1 : 0);
            put("XEDIT", 290, (flags & 0x400) ? 0 : 1);
            put("EXTNAMES", 290, (flags & 0x800) ? 1 : 0);
            put("PSTYLEMODE", 290, (flags & 0x2000) ? 1 : 0);
            put("OLESTARTUP", 290, (flags & 0x4000) ? 1 : 0);
            out.insUnits = bs("INSUNITS");
            int16_t cepsnType = bs("CEPSNTYPE", 380);
            // The handle follows only for type 3. Reading it in other cases would shift the
            // handles after it, and before R2007 the shared data position as well.
            if (cepsnType == 3) h.H();
            tv("FINGERPRINTGUID", 2);
            tv("VERSIONGUID", 2);
        }
        if (v_ >= Version::R2004) {
            rc("SORTENTS", 280);
            rc("INDEXCTL", 280);
            rc("HIDETEXT", 280);
            // The byte is read the same way in each version; only the DXF group code changes.
            rc("XCLIPFRAME", v_ >= Version::R2010 ? 280 : 290);
            rc("DIMASSOC", 280);
            rc("HALOGAP", 280);
            bs("OBSCOLOR");
            bs("INTERSECTIONCOLOR");
            rc("OBSLTYPE", 280);
            rc("INTERSECTIONDISPLAY", 280);
            tv("PROJECTNAME", 1);
        }
        // Last reads of the walk, so a miscounted handle anywhere above shows up here as wrong
        // block references.
        out.paperSpaceBlock = h.H();
        out.modelSpaceBlock = h.H();
    }

private:
    // The part of a space block that run() may copy out; the remaining values go only to the list.
    struct Space {
        Point3 insBase, extMin, extMax;
        Point2 limMin, limMax;
    };

    // Appends an integer value. HeaderValue keeps the name pointer and not a copy, so names have
    // to be string literals or otherwise outlive the list. Callers read the stream while building
    // the argument, so a failing read adds no entry.
    HeaderValue& put(const char* n, int code, int64_t v) {
        values_.push_back(HeaderValue{n, code, HeaderValue::Int});
        values_.back().integer = v;
        return values_.back();
    }
    bool b(const char* n, int code = 70) { return put(n, code, r.B() ? 1 : 0).integer != 0; }
    // The list gets the value as the reader returned it; the caller gets it narrowed to 16 signed
    // bits.
    int16_t bs(const char* n, int code = 70) { return static_cast<int16_t>(put(n, code, r.BS()).integer); }
    void rc(const char* n, int code) { put(n, code, r.RC()); }
    // Appends before reading, so a read that throws leaves a zero entry behind. That does no harm
    // as long as callers check decoded before using the values.
    double bd(const char* n, int code = 40) {
        values_.push_back(HeaderValue{n, code, HeaderValue::Real});
        return values_.back().real = r.BD();
    }
    void tv(const char* n, int code) {
        values_.push_back(HeaderValue{n, code, HeaderValue::Text});
        values_.back().text = r.TV();
    }
    // Julian day and milliseconds into it, as one day number.
    void date(const char* n) {
        // The two reads are separate statements because the day must be taken before the
        // milliseconds. Day 2451545 with 43200000 ms, half a day, gives 2451545.5.
        int64_t day = r.BL();
        int64_t ms = r.BL();
        values_.push_back(HeaderValue{n, 40, HeaderValue::Real});
        values_.back().real = double(day) + double(ms) / 86400000.0;
    }
    Point3 point3(const char* n) {
        values_.push_back(HeaderValue{n, 10, HeaderValue::Point3d});
        return values_.back().point = r.threeBD();
    }
    Point2 point2(const char* n) {
        // Limits are stored as two raw doubles, unlike the bit-coded triples in point3; z is set
        // to 0 to fit the shared point field.
        Point2 p = r.twoRD();
        values_.push_back(HeaderValue{n, 10, HeaderValue::Point2d});
        values_.back().point = Point3{p.x, p.y, 0};
        return p;
    }
    // Differs from handle() only in the kind recorded, which tells a DXF writer to look up the
    // record's name instead of printing the handle.
    HandleRef name(const char* n, int code) {
        values_.push_back(HeaderValue{n, code, HeaderValue::RecordName});
        return values_.back().handle = h.H();
    }
    void handle(const char* n, int code) {
        values_.push_back(HeaderValue{n, code, HeaderValue::Handle});
        values_.back().handle = h.H();
    }

    // Both spaces share one layout, so a single routine reads either and the flag changes only the
    // names recorded.
    void spaceBlock(Space& s, bool paper) {
        // Takes the model name first, then the paper name.
        auto n = [paper](const char* model, const char* paperName) { return paper ? paperName : model; };
        s.insBase = point3(n("INSBASE", "PINSBASE"));
        s.extMin = point3(n("EXTMIN", "PEXTMIN"));
        s.extMax = point3(n("EXTMAX", "PEXTMAX"));
        s.limMin = point2(n("LIMMIN", "PLIMMIN"));
        s.limMax = point2(n("LIMMAX", "PLIMMAX"));
        bd(n("ELEVATION", "PELEVATION"));
        point3(n("UCSORG", "PUCSORG"));
        point3(n("UCSXDIR", "PUCSXDIR"));
        point3(n("UCSYDIR", "PUCSYDIR"));
        name(n("UCSNAME", "PUCSNAME"), 2);
        // The orthographic UCS data exists from R2000 on; older streams go straight on to the next
        // block.
        if (v_ >= Version::R2000) {
            name(n("UCSORTHOREF", "PUCSORTHOREF"), 2);
            bs(n("UCSORTHOVIEW", "PUCSORTHOVIEW"));
            name(n("UCSBASE", "PUCSBASE"), 2);
            point3(n("UCSORGTOP", "PUCSORGTOP"));
            point3(n("UCSORGBOTTOM", "PUCSORGBOTTOM"));
            point3(n("UCSORGLEFT", "PUCSORGLEFT"));
            point3(n("UCSORGRIGHT", "PUCSORGRIGHT"));
            point3(n("UCSORGFRONT", "PUCSORGFRONT"));
            point3(n("UCSORGBACK", "PUCSORGBACK"));
        }
    }

    // The dimension settings were rearranged in R2000: many names occur in an old and a new
    // branch, at other positions and often with another width. DIMTAD, for instance, is a single
    // byte up to R14 and a bit-coded short afterwards. The version tests keep the branches apart,
    // so each name is recorded at most once per file.
    void dimensionVariables() {
        if (v_ <= Version::R14) {
            for (const char* n : {"DIMTOL", "DIMLIM", "DIMTIH", "DIMTOH", "DIMSE1", "DIMSE2", "DIMALT", "DIMTOFL",
                                  "DIMSAH", "DIMTIX", "DIMSOXD"})
                b(n);
            rc("DIMALTD", 70); rc("DIMZIN", 70);
            b("DIMSD1"); b("DIMSD2");
            rc("DIMTOLJ", 70); rc("DIMJUST", 70); rc("DIMFIT", 70);
            b("DIMUPT");
            rc("DIMTZIN", 70); rc("DIMALTZ", 70); rc("DIMALTTZ", 70); rc("DIMTAD", 70);
            for (const char* n : {"DIMUNIT", "DIMAUNIT", "DIMDEC", "DIMTDEC", "DIMALTU", "DIMALTTD"}) bs(n);
            name("DIMTXSTY", 7);
        }
        // Common to all versions, between the version-specific groups, so it cannot be merged with
        // either of them.
        for (const char* n : {"DIMSCALE", "DIMASZ", "DIMEXO", "DIMDLI", "DIMEXE", "DIMRND", "DIMDLE", "DIMTP", "DIMTM"})
            bd(n);
        if (v_ >= Version::R2007) {
            bd("DIMFXL");
            bd("DIMJOGANG");
            bs("DIMTFILL");
            put("DIMTFILLCLR", 70, r.CMC().index);
        }
        if (v_ >= Version::R2000) {
            for (const char* n : {"DIMTOL", "DIMLIM", "DIMTIH", "DIMTOH", "DIMSE1", "DIMSE2"}) b(n);
            bs("DIMTAD"); bs("DIMZIN"); bs("DIMAZIN");
        }
        if (v_ >= Version::R2007) bs("DIMARCSYM");
        for (const char* n : {"DIMTXT", "DIMCEN", "DIMTSZ", "DIMALTF", "DIMLFAC", "DIMTVP", "DIMTFAC", "DIMGAP"}) bd(n);
        // Up to R14 the arrow blocks are stored as text. From R2000 they are references, read
        // further down with the same group code 1 but as record names.
        if (v_ <= Version::R14)
            for (const char* n : {"DIMPOST", "DIMAPOST", "DIMBLK", "DIMBLK1", "DIMBLK2"}) {
                values_.push_back(HeaderValue{n, 1, HeaderValue::Text});
                values_.back().text = r.T8();
            }
        if (v_ >= Version::R2000) {
            bd("DIMALTRND"); b("DIMALT"); bs("DIMALTD");
            for (const char* n : {"DIMTOFL", "DIMSAH", "DIMTIX", "DIMSOXD"}) b(n);
        }
        // Only the colour index is recorded; the rest of what CMC returns is dropped.
        for (const char* n : {"DIMCLRD", "DIMCLRE", "DIMCLRT"}) put(n, 70, r.CMC().index);
        if (v_ >= Version::R2000) {
            for (const char* n : {"DIMADEC", "DIMDEC", "DIMTDEC", "DIMALTU", "DIMALTTD", "DIMAUNIT", "DIMFRAC",
                                  "DIMLUNIT", "DIMDSEP", "DIMTMOVE", "DIMJUST"})
                bs(n);
            b("DIMSD1"); b("DIMSD2");
            for (const char* n : {"DIMTOLJ", "DIMTZIN", "DIMALTZ", "DIMALTTZ"}) bs(n);
            b("DIMUPT");
            bs("DIMATFIT");
        }
        if (v_ >= Version::R2007) b("DIMFXLON");
        if (v_ >= Version::R2010) {
            b("DIMTXTDIRECTION");
            bd("DIMALTMZF"); tv("DIMALTMZS", 1); bd("DIMMZF"); tv("DIMMZS", 1);
        }
        if (v_ >= Version::R2000) {
            name("DIMTXSTY", 7);
            for (const char* n : {"DIMLDRBLK", "DIMBLK", "DIMBLK1", "DIMBLK2"}) name(n, 1);
        }
        if (v_ >= Version::R2007)
            for (const char* n : {"DIMLTYPE", "DIMLTEX1", "DIMLTEX2"}) name(n, 6);
        if (v_ >= Version::R2000) {
            // The cast keeps negative weights negative: a stored 0xFFFE is recorded as -2.
            put("DIMLWD", 70, static_cast<int16_t>(r.BS()));
            put("DIMLWE", 70, static_cast<int16_t>(r.BS()));
        }
    }

    Version v_;
    // References to the caller's readers and list, so a HeaderWalk must not outlive them.
    BitReader& r;
    BitReader& h;
    std::vector<HeaderValue>& values_;
};

}  // namespace

void decodeHeaderVariables(Version v, uint8_t, uint16_t codePage, HeaderVariables& hv) {
    // Cleared first, so that every early return below leaves the result marked as not decoded.
    hv.decoded = false;
    if (hv.raw.empty()) return;
    // All readers look at hv.raw without a copy, each with its own position; raw must not be
    // changed while they are in use.
    BitReader data(hv.raw.data(), hv.raw.size(), v);
    data.setCodePage(codePage);
    BitReader strings(hv.raw.data(), hv.raw.size(), v);
    BitReader handles(hv.raw.data(), hv.raw.size(), v);
    // Older versions mix handles into the data, so both roles go to one reader with one position.
    BitReader* h = &data;
    try {
        if (v >= Version::R2007) {
            // The data stream's bit size comes first; handles follow it, strings end it.
            size_t endBit = data.RL();
            // Zero must be refused because endBit - 1 would wrap round; a value past the buffer
            // would send the handle reader outside it.
            if (endBit == 0 || endBit > hv.raw.size() * 8) return;
            hv.bitSize = endBit;
            handles.seekBit(endBit);
            BitReader flag(hv.raw.data(), hv.raw.size(), v);
            flag.seekBit(endBit - 1);
            // The last bit of the data part says whether text is present. The size word needs 16
            // more bits in front of it, hence 17.
            if (flag.B() && endBit >= 17) {
                // The text part is found backwards. With endBit 1000 the flag is bit 999 and the
                // size word starts at 983; a size of 200 puts the text at bits 783 to 982 and ends
                // the data at 783.
                size_t p = endBit - 17;
                flag.seekBit(p);
                size_t size = flag.RS();
                // The top bit marks a longer size whose upper part is in the 16 bits before this
                // word: 0x8005 preceded by 2 gives 5 + 2 * 32768 = 65541.
                if (size & 0x8000) {
                    if (p < 16) return;
                    p -= 16;
                    flag.seekBit(p);
                    size = (size & 0x7FFF) | (size_t(flag.RS()) << 15);
                }
                // Keeps p - size from wrapping below zero.
                if (size > p) return;
                strings.limitTo(p);
                strings.seekBit(p - size);
                // A walk that runs too far now hits this limit instead of taking text bits for
                // numbers.
                data.limitTo(p - size);
            }
            // The data reader holds a pointer to strings, which is why strings is declared outside
            // this block.
            data.setStringStream(&strings);
            h = &handles;
        }
        // Without this, decoding the same object twice would append a second set of values.
        hv.values.clear();
        HeaderWalk walk(v, data, *h, hv.values);
        walk.run(hv);
        hv.decoded = true;
    } catch (const DwgError&) {
        // The walk writes straight into hv, so fields and values read before the error stay
        // filled; decoded is what tells the caller not to use them.
        hv.decoded = false;
    }
}

}  // namespace dwg
