#include "kit/dwg/HeaderDecoder.h"

#include "kit/dwg/BitReader.h"

namespace dwg {
namespace {

// Walks the header variables in their stored order, keeping the ones a viewer needs.
class HeaderWalk {
public:
    HeaderWalk(Version v, BitReader& data, BitReader& handles) : v_(v), r(data), h(handles) {}

    void run(HeaderVariables& out) {
        if (v_ >= Version::R2013) r.BLL();   // REQUIREDVERSIONS
        r.BD(); r.BD(); r.BD(); r.BD();
        r.TV(); r.TV(); r.TV(); r.TV();
        r.BL(); r.BL();
        if (v_ <= Version::R14) r.BS();
        if (v_ < Version::R2004) h.H();   // current viewport entity header
        r.B(); r.B();                      // DIMASO, DIMSHO
        if (v_ <= Version::R14) r.B();     // DIMSAV
        r.B(); r.B(); r.B();               // PLINEGEN, ORTHOMODE, REGENMODE
        out.fillMode = r.B();
        r.B();                             // QTEXTMODE
        out.psLtScale = r.B();
        r.B();                             // LIMCHECK
        if (v_ <= Version::R14) r.B();     // BLIPMODE
        if (v_ >= Version::R2004) r.B();
        r.B(); r.B();                      // USRTIMER, SKPOLY
        out.angDir = r.B();
        r.B();                             // SPLFRAME
        if (v_ <= Version::R14) { r.B(); r.B(); }   // ATTREQ, ATTDIA
        out.mirrText = r.B();
        r.B();                             // WORLDVIEW
        if (v_ <= Version::R14) r.B();     // WIREFRAME
        out.tileMode = r.B();
        r.B(); r.B();                      // PLIMCHECK, VISRETAIN
        if (v_ <= Version::R14) r.B();     // DELOBJ
        r.B(); r.B();                      // DISPSILH, PELLIPSE
        r.BS();                            // PROXYGRAPHICS
        if (v_ <= Version::R14) r.BS();    // DRAGMODE
        r.BS();                            // TREEDEPTH
        out.lunits = r.BS();
        out.luprec = r.BS();
        out.aunits = r.BS();
        out.auprec = r.BS();
        if (v_ <= Version::R14) r.BS();    // OSMODE
        r.BS();                            // ATTMODE
        if (v_ <= Version::R14) r.BS();    // COORDS
        out.pdMode = r.BS();
        if (v_ <= Version::R14) r.BS();    // PICKSTYLE
        if (v_ >= Version::R2004) { r.BL(); r.BL(); r.BL(); }
        for (int i = 0; i < 15; ++i) r.BS();   // USERI1 ... UNITMODE
        out.maxActVp = r.BS();
        for (int i = 0; i < 3; ++i) r.BS();    // ISOLINES, CMLJUST, TEXTQLTY
        out.ltScale = r.BD();
        out.textSize = r.BD();
        for (int i = 0; i < 4; ++i) r.BD();    // TRACEWID, SKETCHINC, FILLETRAD, THICKNESS
        out.angBase = r.BD();
        out.pdSize = r.BD();
        for (int i = 0; i < 12; ++i) r.BD();   // PLINEWID ... CMLSCALE
        out.celtScale = r.BD();
        if (v_ <= Version::R2004) r.TV();      // MENUNAME
        for (int i = 0; i < 4; ++i) r.BL();    // TDCREATE, TDUPDATE
        if (v_ >= Version::R2004) { r.BL(); r.BL(); r.BL(); }
        for (int i = 0; i < 4; ++i) r.BL();    // TDINDWG, TDUSRTIMER
        r.CMC();                               // CECOLOR
        out.handSeed = r.H().value;            // in the data stream in every release
        out.currentLayer = h.H();
        h.H(); h.H();                          // TEXTSTYLE, CELTYPE
        if (v_ >= Version::R2007) h.H();       // CMATERIAL
        h.H(); h.H();                          // DIMSTYLE, CMLSTYLE
        if (v_ >= Version::R2000) r.BD();      // PSVPSCALE
        // Paper space then model space: INSBASE, EXTMIN, EXTMAX, LIMMIN, LIMMAX, ELEVATION, UCS.
        Space paper, model;
        spaceBlock(paper);
        spaceBlock(model);
        out.extMin = model.extMin;
        out.extMax = model.extMax;
        out.insBase = model.insBase;
        out.limMin = model.limMin;
        out.limMax = model.limMax;
        if (v_ >= Version::R2000) { r.TV(); r.TV(); }   // DIMPOST, DIMAPOST
        dimensionVariables();
        out.blockControl = h.H();
        out.layerControl = h.H();
        out.styleControl = h.H();
        out.ltypeControl = h.H();
        out.viewControl = h.H();
        out.ucsControl = h.H();
        out.vportControl = h.H();
        out.appIdControl = h.H();
        out.dimStyleControl = h.H();
        if (v_ <= Version::R2000) out.vpEntHdrControl = h.H();
        h.H(); h.H();                          // ACAD_GROUP, ACAD_MLINESTYLE
        out.dictionaryNamedObjects = h.H();
        if (v_ >= Version::R2000) {
            r.BS(); r.BS();                    // TSTACKALIGN, TSTACKSIZE
            r.TV(); r.TV();                    // HYPERLINKBASE, STYLESHEET
            h.H(); h.H(); h.H();               // LAYOUTS, PLOTSETTINGS, PLOTSTYLES
        }
        if (v_ >= Version::R2004) { h.H(); h.H(); }   // MATERIALS, COLORS
        if (v_ >= Version::R2007) h.H();               // VISUALSTYLE
        if (v_ >= Version::R2013) h.H();
        if (v_ >= Version::R2000) {
            uint32_t flags = static_cast<uint32_t>(r.BL());
            out.lwDisplay = !(flags & 0x0200);
            out.insUnits = r.BS();
            int16_t cepsnType = r.BS();
            if (cepsnType == 3) h.H();
            r.TV(); r.TV();                    // FINGERPRINTGUID, VERSIONGUID
        }
        if (v_ >= Version::R2004) {
            for (int i = 0; i < 6; ++i) r.RC();
            r.BS(); r.BS();
            r.RC(); r.RC();
            r.TV();                            // PROJECTNAME
        }
        out.paperSpaceBlock = h.H();
        out.modelSpaceBlock = h.H();
    }

private:
    struct Space {
        Point3 insBase, extMin, extMax;
        Point2 limMin, limMax;
    };
    void spaceBlock(Space& s) {
        s.insBase = r.threeBD();
        s.extMin = r.threeBD();
        s.extMax = r.threeBD();
        s.limMin = r.twoRD();
        s.limMax = r.twoRD();
        r.BD();                                // ELEVATION
        r.threeBD(); r.threeBD(); r.threeBD(); // UCSORG, UCSXDIR, UCSYDIR
        h.H();                                 // UCSNAME
        if (v_ >= Version::R2000) {
            h.H();                             // UCSORTHOREF
            r.BS();                            // UCSORTHOVIEW
            h.H();                             // UCSBASE
            for (int i = 0; i < 6; ++i) r.threeBD();
        }
    }

    void dimensionVariables() {
        if (v_ <= Version::R14) {
            for (int i = 0; i < 11; ++i) r.B();
            r.RC(); r.RC();
            r.B(); r.B();
            r.RC(); r.RC(); r.RC();
            r.B();
            r.RC(); r.RC(); r.RC(); r.RC();
            for (int i = 0; i < 6; ++i) r.BS();
            h.H();                             // DIMTXSTY
        }
        for (int i = 0; i < 9; ++i) r.BD();    // DIMSCALE ... DIMTM
        if (v_ >= Version::R2007) { r.BD(); r.BD(); r.BS(); r.CMC(); }
        if (v_ >= Version::R2000) {
            for (int i = 0; i < 6; ++i) r.B();
            r.BS(); r.BS(); r.BS();            // DIMTAD, DIMZIN, DIMAZIN
        }
        if (v_ >= Version::R2007) r.BS();      // DIMARCSYM
        for (int i = 0; i < 8; ++i) r.BD();    // DIMTXT ... DIMGAP
        if (v_ <= Version::R14) for (int i = 0; i < 5; ++i) r.T8();
        if (v_ >= Version::R2000) {
            r.BD(); r.B(); r.BS();             // DIMALTRND, DIMALT, DIMALTD
            for (int i = 0; i < 4; ++i) r.B(); // DIMTOFL, DIMSAH, DIMTIX, DIMSOXD
        }
        r.CMC(); r.CMC(); r.CMC();             // DIMCLRD, DIMCLRE, DIMCLRT
        if (v_ >= Version::R2000) {
            for (int i = 0; i < 11; ++i) r.BS();   // DIMADEC ... DIMJUST
            r.B(); r.B();                          // DIMSD1, DIMSD2
            for (int i = 0; i < 4; ++i) r.BS();    // DIMTOLJ, DIMTZIN, DIMALTZ, DIMALTTZ
            r.B();                                 // DIMUPT
            r.BS();                                // DIMATFIT
        }
        if (v_ >= Version::R2007) r.B();           // DIMFXLON
        if (v_ >= Version::R2010) { r.B(); r.BD(); r.TV(); r.BD(); r.TV(); }
        if (v_ >= Version::R2000) for (int i = 0; i < 5; ++i) h.H();
        if (v_ >= Version::R2007) for (int i = 0; i < 3; ++i) h.H();
        if (v_ >= Version::R2000) { r.BS(); r.BS(); }   // DIMLWD, DIMLWE
    }

    Version v_;
    BitReader& r;
    BitReader& h;
};

}  // namespace

void decodeHeaderVariables(Version v, uint8_t, uint16_t codePage, HeaderVariables& hv) {
    hv.decoded = false;
    if (hv.raw.empty()) return;
    BitReader data(hv.raw.data(), hv.raw.size(), v);
    data.setCodePage(codePage);
    BitReader strings(hv.raw.data(), hv.raw.size(), v);
    BitReader handles(hv.raw.data(), hv.raw.size(), v);
    BitReader* h = &data;
    try {
        if (v >= Version::R2007) {
            // The data stream's bit size comes first; handles follow it, strings end it.
            size_t endBit = data.RL();
            if (endBit == 0 || endBit > hv.raw.size() * 8) return;
            hv.bitSize = endBit;
            handles.seekBit(endBit);
            BitReader flag(hv.raw.data(), hv.raw.size(), v);
            flag.seekBit(endBit - 1);
            if (flag.B() && endBit >= 17) {
                size_t p = endBit - 17;
                flag.seekBit(p);
                size_t size = flag.RS();
                if (size & 0x8000) {
                    if (p < 16) return;
                    p -= 16;
                    flag.seekBit(p);
                    size = (size & 0x7FFF) | (size_t(flag.RS()) << 15);
                }
                if (size > p) return;
                strings.limitTo(p);
                strings.seekBit(p - size);
                data.limitTo(p - size);
            }
            data.setStringStream(&strings);
            h = &handles;
        }
        HeaderWalk walk(v, data, *h);
        walk.run(hv);
        hv.decoded = true;
    } catch (const DwgError&) {
        hv.decoded = false;
    }
}

}  // namespace dwg
