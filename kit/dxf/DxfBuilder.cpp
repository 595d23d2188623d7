/*
 * Turns a stream of DXF tags, text or binary, into a database of objects. The reading methods
 * share one lookahead tag: peek() fills m_tag, advance() gives it up, and readRecord() gathers a
 * whole record and leaves the next 0-tag held for the caller. build() walks the sections in file
 * order, and that order matters, since the header sets the version and code page by which later
 * strings are decoded. Names lead to records through caches of folded keys, which make a
 * placeholder when a name is used before it is defined. With m_chunk set, the shared helpers throw
 * ChunkStop wherever the outcome depends on file order, and the serial road then does that part.
 */
#include "kit/dxf/DxfBuilder.h"
#include "kit/dxf/CodePage.h"
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Folds a name to the key used by the name caches: blanks and tabs are cut at both ends and ASCII
// letters raised, so " Wall-1\r" gives "WALL-1". Bytes outside a-z stay as they are, so keys are
// compared in the file's own encoding, before any decoding.
std::string upperKey(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  std::string k(s);
  for (auto& c : k) if (c >= 'a' && c <= 'z') c = char(c - 32);
  return k;
}

// Expects a key already folded by upperKey() and matches it whole, so "*PAPER_SPACE0" is no match.
// model is written only when the result is true.
bool isSpaceBlockName(const std::string& key, bool& model) {
  if (key == "*MODEL_SPACE" || key == "$MODEL_SPACE") { model = true; return true; }
  if (key == "*PAPER_SPACE" || key == "$PAPER_SPACE") { model = false; return true; }
  return false;
}

}  // namespace

DxfBuilder::DxfBuilder(const uint8_t* data, size_t size, const OdDbReadOptions& options, unsigned chunks)
    : m_reader(data, size), m_opt(options), m_chunksAsked(chunks) {
  // readRecord() clears and refills this buffer for record after record, so the room reserved here
  // serves again and again.
  m_record.reserve(256);
  m_sub.reserve(64);
}

// ---------------------------------------------------------------- tag stream

bool DxfBuilder::peek() {
  // With a tag already held this returns at once, so callers may peek as often as they like; only
  // advance() or readRecord() moves on.
  while (!m_have) {
    try {
      if (!m_reader.next(m_tag)) return false;
    } catch (const DxfTagReader::FormatError& e) {
      // Outside recovery problem() throws and the loop ends here; in recovery the bad tag is
      // passed over and the next one tried.
      problem(e.message, e.position);
      continue;
    }
    if (m_tag.code == 999) continue;
    m_have = true;
  }
  return true;
}

// Takes the held tag and what follows it up to the next 0-tag, which stays in m_tag for the next
// peek(). At the end of the data tags is left empty, so callers that use front() must have had a
// successful peek() first.
void DxfBuilder::readRecord(Tags& tags) {
  tags.clear();
  if (!peek()) return;
  tags.push_back(m_tag);
  advance();
  // Tags go straight into the record; the next 0-tag becomes the lookahead.
  for (;;) {
    try {
      // False means the data ran out, and then no lookahead is held. After a format error the loop
      // calls again with the same tags, so what was gathered before the bad spot is kept.
      m_have = m_reader.readUpToZero(tags, m_tag);
      return;
    } catch (const DxfTagReader::FormatError& e) {
      problem(e.message, e.position);
    }
  }
}

// Drops the held tag first, even when it is a 0-tag itself; without that a caller standing on an
// unwanted record would never leave it.
void DxfBuilder::skipToNextZero() {
  advance();
  while (peek() && m_tag.code != 0) advance();
}

// Returns only in recovery mode, so the code after a call is the repair: a default value, a
// skipped tag or a dropped record. A strict read ends here with OdError.
void DxfBuilder::problem(const std::string& what, size_t position) {
  // Must stay ahead of the audit call, or the same fault would be reported by the chunk and once
  // more by the serial road.
  if (m_chunk) throw ChunkStop{};  // reported, in order, by the serial road
  std::string msg = what;
  // Position 0 stands for "not known" and adds nothing to the message; otherwise it is a byte
  // offset in binary files and a line number in text files.
  if (position) msg += m_reader.isBinary() ? " (offset " + std::to_string(position) + ")" : " (line " + std::to_string(position) + ")";
  if (!m_opt.recover) throw OdError(eInvalidDrawing, "DXF: " + msg);
  if (m_opt.audit) m_opt.audit->reportError(L"DXF", OdString(msg), L"", L"skipped or repaired");
}

// Unlike problem() this never fails a strict read; the note is simply dropped unless recovery is
// on and an audit is there to take it.
void DxfBuilder::info(const std::string& what) {
  if (m_chunk) throw ChunkStop{};
  if (m_opt.recover && m_opt.audit) m_opt.audit->printInfo(OdString(what));
}

// ---------------------------------------------------------------- values

double DxfBuilder::real(const DxfTag& t) { return realInPlace(t); }

// In recovery an unreadable number counts as 0 after being reported, so callers need no error path
// of their own.
int64_t DxfBuilder::integer(const DxfTag& t) {
  int64_t v;
  if (t.toInt(v)) return v;
  badNumber(t, "integer");
  return 0;
}

// Out of line: keeps the message building off the number paths.
DXF_NOINLINE void DxfBuilder::badNumber(const DxfTag& t, const char* what) {
  problem("group " + std::to_string(t.code) + ": '" + std::string(t.trimmed().substr(0, 40)) + "' is no " + what, t.position);
}

int DxfBuilder::intValue(const DxfTag& t) {
  int64_t v = integer(t);
  // Clamps instead of wrapping: 3000000000 becomes 2147483647, where a plain cast could turn it
  // negative.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}

// A tag may arrive already typed as a number; it is then spelt out, a real with six decimals, so
// 2.5 becomes "2.500000". Everything else is decoded with the code page and UTF-8 flag in force at
// this moment.
OdString DxfBuilder::str(const DxfTag& t) {
  if (t.type != DxfTag::kString) {
    if (t.type == DxfTag::kReal) return OdString(std::to_wstring(t.real));
    if (t.type == DxfTag::kInt) return OdString(std::to_wstring(t.integer));
  }
  return odDecodeDxfString(t.raw, m_codePage, m_utf8);
}

// The text "0" is a proper null reference and a blank value is taken for one too, both without
// complaint. Text that is no handle is reported and, in recovery, also ends as null.
OdDbObjectId DxfBuilder::ref(const DxfTag& t) {
  uint64_t h;
  if (t.type == DxfTag::kString && t.toHandle(h)) return h ? idOf(h) : OdDbObjectId();
  if (t.type == DxfTag::kInt && t.integer > 0) return idOf(uint64_t(t.integer));
  if (!t.trimmed().empty()) problem("group " + std::to_string(t.code) + ": bad handle '" + std::string(t.trimmed().substr(0, 20)) + "'", t.position);
  return OdDbObjectId();
}

// ---------------------------------------------------------------- build

OdDbDatabasePtr DxfBuilder::build() {
  m_db = odMake<OdDbDatabase>();
  // The objects of the drawing come from a few chunks of about the file's size (a drawing's objects
  // take somewhat more memory than its text).
  OdDbObjectArena* arena = OdDbObjectArena::create(m_reader.size());
  m_db->adoptObjectArena(arena);
  // Must live until build() returns, so that the objects made by all the section readers fall
  // under the arena.
  OdDbObjectArena::Scope inArena(arena);
  // Drawings carry about one handle per 130-150 bytes; the index grows by doubling past the estimate,
  // and a larger one would hold idle slots through the life of the database.
  m_db->reserveHandles(std::min<size_t>(m_reader.size() / 128, size_t(1) << 24));
  m_db->setOriginalFileFormat("DXF");
  m_db->setBinaryDxf(m_reader.isBinary());
  // Stands for files whose header is absent or names no version; $ACADVER replaces it.
  m_db->header().acadver = "AC1009";
  bool anySection = false;
  while (peek()) {
    if (m_tag.code != 0) {
      problem("group code " + std::to_string(m_tag.code) + " outside a section", m_tag.position);
      advance();
      continue;
    }
    std::string_view kw = m_tag.trimmed();
    // The flag, not the end of the data, is what tells a complete file from a truncated one
    // further down.
    if (kw == "EOF") { m_eof = true; break; }
    if (kw != "SECTION") {
      problem("record " + std::string(kw.substr(0, 40)) + " outside a section", m_tag.position);
      skipToNextZero();
      continue;
    }
    advance();
    if (!peek()) break;
    // The held tag is not given up here: if it is a 0-tag, the next round of the loop judges it as
    // the possible start of another section.
    if (m_tag.code != 2) { problem("section without a name", m_tag.position); continue; }
    // Copied into a string of its own, because advance() on the next line lets go of the tag.
    std::string name = upperKey(m_tag.raw);
    advance();
    anySection = true;
    if (name == "HEADER") readHeader();
    else if (name == "TABLES") readTables();
    else if (name == "BLOCKS") readBlocks();
    else if (name == "ENTITIES") {
      readEntitiesInChunks();
      readEntities(nullptr, false);  // all of a small section, or what the chunks left
    } else if (name == "OBJECTS") readObjects();
    else skipSection();
  }
  // Thrown directly and not through problem(), so input without a single named section fails even
  // in recovery mode.
  if (!anySection) throw OdError(eInvalidDrawing, "DXF: no sections");
  if (!m_eof) problem("the file ends without EOF");
  // Waits for the end of the loop, as sections are accepted in whatever order the file has them
  // and one may refer to objects of a later one.
  resolve();
  arena->giveBackRoom();
  return m_db;
}

// Consumes ENDSEC, but leaves an EOF or SECTION tag held so that build() can act on it. Data that
// simply runs out is not reported here; build() notices the missing EOF.
void DxfBuilder::skipSection() {
  while (peek()) {
    if (m_tag.code == 0) {
      std::string_view kw = m_tag.trimmed();
      if (kw == "ENDSEC") { advance(); return; }
      if (kw == "EOF" || kw == "SECTION") { problem("section not closed", m_tag.position); return; }
    }
    advance();
  }
}

// ---------------------------------------------------------------- header

void DxfBuilder::readHeader() {
  // A variable is a group 9 name followed by its values, which run up to the next 9 or 0. The
  // values are gathered first, since a point spreads over several tags.
  auto& h = m_db->header();
  Tags values;
  while (peek()) {
    if (m_tag.code == 0) {
      if (m_tag.trimmed() == "ENDSEC") { advance(); return; }
      problem("HEADER section not closed", m_tag.position);
      return;
    }
    if (m_tag.code != 9) { problem("header value without a variable name", m_tag.position); advance(); continue; }
    std::string name(m_tag.trimmed());
    advance();
    values.clear();
    while (peek() && m_tag.code != 9 && m_tag.code != 0) { values.push_back(m_tag); advance(); }
    OdResBufArray raw;
    OdGePoint3d pt;
    bool hasPoint = false;
    for (const auto& v : values) {
      // The kind of value follows from the group code and not from how the tag was stored, so text
      // and binary files yield the same items.
      DxfTag::Type ty = dxfCodeType(v.code);
      if (v.code >= 10 && v.code <= 39) {
        double d = real(v);
        // Integer division turns the code into an axis: 10 gives 0 (x), 20 gives 1 (y) and 30
        // gives 2 (z). A two-dimensional variable has no 30 and leaves z at its initial value.
        int axis = (v.code / 10) - 1;
        if (axis == 0) pt.x = d; else if (axis == 1) pt.y = d; else pt.z = d;
        hasPoint = true;
        raw.push_back(OdResBuf::makeReal(v.code, d));
      } else if (ty == DxfTag::kReal) raw.push_back(OdResBuf::makeReal(v.code, real(v)));
      else if (ty == DxfTag::kInt) raw.push_back(OdResBuf::makeInt(v.code, integer(v)));
      else raw.push_back(OdResBuf::makeString(v.code, str(v)));
    }
    // A name with no values after it changes nothing and does not enter the raw map either.
    if (values.empty()) continue;
    const DxfTag& f = values.front();
    // These two look at the first value alone. If its group code is a string code they give 0
    // instead of reporting a bad number.
    auto iv = [&]() { return dxfCodeType(f.code) == DxfTag::kString ? 0 : intValue(f); };
    auto rv = [&]() { return dxfCodeType(f.code) == DxfTag::kString ? 0.0 : real(f); };
    if (name == "$ACADVER") {
      h.acadver = std::string(f.trimmed());
      int v = 0;
      std::string_view s = f.trimmed();
      // "AC1015" gives 1015. Anything shorter than six characters or without the "AC" leaves v at
      // 0, which the version tests elsewhere take for an old file.
      if (s.size() >= 6 && (s.substr(0, 2) == "AC")) std::from_chars(s.data() + 2, s.data() + s.size(), v);
      m_version = v;
      // From 1021 on strings are UTF-8. This takes effect for the variables after this one, so
      // text values standing earlier in the header are decoded by the settings before it.
      m_utf8 = v >= 1021;
    } else if (name == "$DWGCODEPAGE") {
      h.dwgCodePage = std::string(f.trimmed());
      m_codePage = odCodePageFromDxfName(h.dwgCodePage);
    } else if (name == "$INSUNITS") h.insUnits = iv();
    else if (name == "$MEASUREMENT") h.measurement = iv();
    else if (name == "$EXTMIN" && hasPoint) h.extMin = pt;
    else if (name == "$EXTMAX" && hasPoint) h.extMax = pt;
    else if (name == "$LIMMIN" && hasPoint) h.limMin = pt.convert2d();
    else if (name == "$LIMMAX" && hasPoint) h.limMax = pt.convert2d();
    else if (name == "$INSBASE" && hasPoint) h.insBase = pt;
    else if (name == "$TILEMODE") h.tileMode = iv();
    else if (name == "$LWDISPLAY") h.lwDisplay = iv();
    else if (name == "$TEXTFILL") h.textFill = iv();
    else if (name == "$LTSCALE") h.ltScale = rv();
    else if (name == "$CELTSCALE") h.celtScale = rv();
    else if (name == "$PDMODE") h.pdMode = iv();
    else if (name == "$PDSIZE") h.pdSize = rv();
    else if (name == "$TEXTSIZE") h.textSize = rv();
    else if (name == "$LUNITS") h.lunits = iv();
    else if (name == "$LUPREC") h.luprec = iv();
    else if (name == "$AUNITS") h.aunits = iv();
    else if (name == "$AUPREC") h.auprec = iv();
    else if (name == "$ANGDIR") h.angDir = iv();
    else if (name == "$ANGBASE") h.angBase = rv();
    else if (name == "$MAXACTVP") h.maxActVp = iv();
    else if (name == "$PSLTSCALE") h.psLtScale = iv();
    else if (name == "$FILLMODE") h.fillMode = iv();
    else if (name == "$MIRRTEXT") h.mirrText = iv();
    else if (name == "$CLAYER") h.clayer = str(f);
    else if (name == "$PROJECTNAME") h.projectName = str(f);
    else if (name == "$HYPERLINKBASE") h.hyperlinkBase = str(f);
    else if (name == "$HANDSEED") { uint64_t v; if (f.toHandle(v)) h.handSeed = OdDbHandle(v); }
    // Known and unknown variables alike are kept with their full values; a variable given twice
    // keeps the later ones.
    h.raw[name] = std::move(raw);
  }
  // Reached only when the data ends inside the section, as the other ways out return from the
  // loop.
  problem("HEADER section not closed");
}

// ---------------------------------------------------------------- common object parts

OdDbObjectId DxfBuilder::claimHandle(const Tags& tags, const OdDbObjectPtr& obj, int handleCode) {
  // Finds the record's handle and ties the object to it; failing that the object still enters the
  // database under a provisional handle, so the caller always gets an id when this returns.
  uint64_t h = 0;
  bool found = false;
  for (size_t i = 1; i < tags.size(); ++i) {
    int c = tags[i].code;
    // Past the first subclass marker or the start of the extended data the same codes can carry
    // other things, so the search ends there.
    if (c == 100 || c == 1001) break;
    if (c == handleCode || (handleCode == 5 && c == 105 && !found)) {
      found = tags[i].toHandle(h);
      if (!found || h == 0) problem("bad handle '" + std::string(tags[i].trimmed().substr(0, 20)) + "'", tags[i].position);
      break;
    }
  }
  if (found && h != 0 && m_chunk) {
    // A slot of its own only: one the database had before is left to the serial road, so that whatever fills it
    // is decided in file order.
    bool local;
    OdDbStub* slot = chunkSlot(h, local);
    // A filled slot means the handle occurs twice within the chunk, and which object keeps it is
    // again a matter of file order.
    if (!local || slot->object) throw ChunkStop{};
    slot->object = obj;
    obj->setObjectId(OdDbObjectId(slot));
    return OdDbObjectId(slot);
  }
  if (found && h != 0) {
    // The id may exist already without an object, made by a reference that came earlier in the
    // file; filling that same id makes the earlier reference good.
    OdDbObjectId id = m_db->getOrCreateObjectId(OdDbHandle(h));
    // Fails when the handle is taken. The earlier object keeps it, and in recovery this one drops
    // through to a provisional handle instead of being lost.
    if (m_db->assignObject(id, obj)) return id;
    problem("duplicate handle " + OdDbHandle(h).asciiNarrow(), tags.front().position);
  } else if (!found && m_version >= 1015 && !tags.empty()) {
    // Older versions may leave handles out, so a missing one is reported only from 1015 on, and
    // not for these three kinds, which belong to a parent entity.
    std::string kind(tags.front().trimmed());
    if (kind != "VERTEX" && kind != "SEQEND" && kind != "ATTRIB")
      problem("record " + kind + " without a handle", tags.front().position);
  }
  return addWithoutHandle(obj);
}

OdDbObjectId DxfBuilder::addWithoutHandle(const OdDbObjectPtr& obj) {
  if (m_chunk) {
    // A chunk's slot with handle 0: its provisional handle is given at the join, in file order.
    bool local;
    OdDbStub* slot = chunkSlot(0, local);
    slot->object = obj;
    obj->setObjectId(OdDbObjectId(slot));
    return OdDbObjectId(slot);
  }
  // The counter moves with each object, so provisional handles differ from one another; the list
  // beside it tells which ids did not get their handle from the file.
  OdDbObjectId id = m_db->addObject(obj, OdDbHandle(m_provisional++));
  m_provisionalIds.push_back(id);
  return id;
}

void DxfBuilder::readAppGroup(OdDbObject& obj, const Tags& tags, size_t& i) {
  // 102 {NAME ... 102 }: extension dictionary and reactors; anything else skipped.
  std::string_view open = tags[i].trimmed();
  bool xdict = open == "{ACAD_XDICTIONARY", reactors = open == "{ACAD_REACTORS";
  // i enters on the opening 102 and leaves on the closing one, so the caller's own ++i lands on
  // the first tag after the group. Whatever its text, the next 102 ends the group.
  for (++i; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    if (t.code == 102) return;  // closing "}"
    if (xdict && t.code == 360) obj.setExtensionDictionary(ref(t));
    else if (reactors && t.code == 330) { OdDbObjectId r = ref(t); if (!r.isNull()) obj.addReactor(r); }
  }
  // The group was never closed and i stands one past the end; stepping back lets the caller's ++i
  // end its loop normally.
  --i;
}

// Starts on the 1001 tag itself, which is stored as an item so that application names divide the
// list, and runs to the end of the record. Callers have nothing left to read afterwards.
void DxfBuilder::readXData(OdDbObject& obj, const Tags& tags, size_t& i) {
  OdResBufArray& items = obj.xDataForWrite().items();
  for (; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    int c = t.code;
    if (c < 1000) { problem("group " + std::to_string(c) + " inside extended data", t.position); continue; }
    if (c >= 1010 && c <= 1013) {
      OdGePoint3d p;
      p.x = real(t);
      // A point comes as up to three tags, for example 1011, 1021 and 1031. The y and z tags are
      // consumed here, since left to the loop they would end up as separate string items.
      if (i + 1 < tags.size() && tags[i + 1].code == c + 10) p.y = real(tags[++i]);
      if (i + 1 < tags.size() && tags[i + 1].code == c + 20) p.z = real(tags[++i]);
      items.push_back(OdResBuf::makePoint(c, p));
    } else if (c >= 1040 && c <= 1042) {
      items.push_back(OdResBuf::makeReal(c, real(t)));
    } else if (c >= 1060 && c <= 1071) {
      items.push_back(OdResBuf::makeInt(c, integer(t)));
    } else if (c == 1004) {
      OdResBuf r; r.code = c; r.kind = OdResBuf::kBinary;
      // Chunk bytes go in whole, because trimming could cut off data bytes that happen to equal a
      // blank; only a value read as text is trimmed.
      if (t.type == DxfTag::kBinaryChunk) r.bytesForWrite().assign(t.raw);
      else r.bytesForWrite().assign(t.trimmed());
      items.push_back(std::move(r));
    } else if (c == 1005) {
      OdResBuf r; r.code = c; r.kind = OdResBuf::kHandle; r.str = str(t);
      // The text is kept beside the number, so a handle that cannot be read still leaves its
      // spelling.
      uint64_t h; if (t.toHandle(h)) r.integer = int64_t(h);
      items.push_back(std::move(r));
    } else {
      items.push_back(OdResBuf::makeString(c, str(t)));
    }
  }
}

// ---------------------------------------------------------------- names to records

OdDbSymbolTablePtr DxfBuilder::ensureTable(const char* tableName) {
  // For names used before, or without, their table in the file: the table is made on demand and
  // registered, so the next call finds it.
  auto t = m_db->tableIdByName(tableName).openAs<OdDbSymbolTable>();
  if (t) return t;
  t = odMake<OdDbSymbolTable>(tableName);
  // Has to precede setTableId(), because the table has no id until it is in the database.
  addWithoutHandle(t);
  m_db->setTableId(tableName, t->objectId());
  return t;
}

OdDbObjectId DxfBuilder::namedRecord(const char* tableName, std::unordered_map<std::string, OdDbObjectId>& cache,
                                     std::string_view raw, bool create, const std::function<OdDbSymbolTableRecordPtr()>& make) {
  // Two spellings that differ only in case or outer blanks share one key and so one record. An
  // empty name gives a null id and never creates anything.
  std::string key = upperKey(raw);
  if (key.empty()) return OdDbObjectId();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (!create) return OdDbObjectId();
  // Comes after the cache lookup, so a chunk may use names already known and stops only when a
  // record would have to be made.
  if (m_chunk) throw ChunkStop{};  // a new record: made by the serial road, in file order
  auto table = ensureTable(tableName);
  OdDbSymbolTableRecordPtr rec = make();
  DxfTag t;
  t.raw = raw;
  // The record keeps the spelling of its first use, decoded and trimmed, while the cache holds the
  // folded raw form.
  rec->name = str(t).trimLeft().trimRight();
  addWithoutHandle(rec);
  rec->setOwnerId(table->objectId());
  table->add(rec->objectId(), rec->name);
  cache.emplace(key, rec->objectId());
  return rec->objectId();
}

OdDbObjectId DxfBuilder::layerByName(std::string_view raw) {
  // Entities name a handful of layers over and over, spelt the same way: the recent spellings are
  // compared as they stand, before any folding to a key.
  const RecentName& last = m_recentLayers[m_recentLayerHit];
  // The slot of the last hit is tried before the others, as runs of entities tend to share a
  // layer. A null id marks a slot not yet in use.
  if (!last.id.isNull() && dxftext::same(last.raw, raw)) return last.id;
  for (unsigned k = 0; k < kRecentLayers; ++k) {
    const RecentName& r = m_recentLayers[k];
    if (!r.id.isNull() && dxftext::same(r.raw, raw)) {
      m_recentLayerHit = k;
      return r.id;
    }
  }
  OdDbObjectId id = namedRecord("LAYER", m_layers, raw, true, [] { return odMake<OdDbLayerTableRecord>(); });
  if (!id.isNull()) {
    // Slots are reused in turn, the oldest spelling going first. "Wall" and "WALL" take a slot
    // each but carry the same id.
    m_recentLayerHit = m_recentLayerNext++ % kRecentLayers;
    RecentName& slot = m_recentLayers[m_recentLayerHit];
    slot.raw.assign(raw);
    slot.id = id;
  }
  return id;
}
OdDbObjectId DxfBuilder::linetypeByName(std::string_view raw) {
  return namedRecord("LTYPE", m_ltypes, raw, true, [] { return odMake<OdDbLinetypeTableRecord>(); });
}
OdDbObjectId DxfBuilder::styleByName(std::string_view raw) {
  // A style known by name alone gets a font file, so the placeholder can stand without a
  // definition.
  return namedRecord("STYLE", m_styles, raw, true, [] { auto s = odMake<OdDbTextStyleTableRecord>(); s->fileName = L"txt"; return s; });
}
OdDbObjectId DxfBuilder::dimStyleByName(std::string_view raw) {
  return namedRecord("DIMSTYLE", m_dimstyles, raw, true, [] { return odMake<OdDbDimStyleTableRecord>(); });
}
OdDbObjectId DxfBuilder::blockByName(std::string_view raw, bool create) {
  // namedRecord() does not say whether it found or made the record, so growth of the cache is the
  // sign: a new entry means a placeholder, which is noted as such. With create false the size
  // cannot change.
  size_t before = m_blocks.size();
  OdDbObjectId id = namedRecord("BLOCK_RECORD", m_blocks, raw, create, [] { return odMake<OdDbBlockTableRecord>(); });
  if (m_blocks.size() != before) m_placeholderBlocks.push_back(id);
  return id;
}

// ---------------------------------------------------------------- tables

void DxfBuilder::readTables() {
  while (peek()) {
    if (m_tag.code != 0) { problem("group code " + std::to_string(m_tag.code) + " between tables", m_tag.position); advance(); continue; }
    std::string_view kw = m_tag.trimmed();
    if (kw == "ENDSEC") { advance(); return; }
    // The tag stays held, so build() sees the SECTION or EOF and carries on from it.
    if (kw == "SECTION" || kw == "EOF") { problem("TABLES section not closed", m_tag.position); return; }
    if (kw != "TABLE") { problem("record " + std::string(kw.substr(0, 40)) + " outside a table", m_tag.position); skipToNextZero(); continue; }
    // This is the head of the table alone; the record ends at the 0-tag of the first entry, where
    // readTable() picks up.
    readRecord(m_record);
    std::string name;
    for (const auto& t : m_record) if (t.code == 2) { name = upperKey(t.raw); break; }
    if (name.empty()) { problem("table without a name", m_record.front().position); }
    // A table the database has already, for instance one made by ensureTable(), is filled further
    // instead of being replaced.
    auto existing = m_db->tableIdByName(name).openAs<OdDbSymbolTable>();
    if (!existing && !name.empty()) {
      auto table = odMake<OdDbSymbolTable>(name);
      claimHandle(m_record, table);
      if (!m_db->setTableId(name, table->objectId())) info("unknown table " + name);
    }
    // Called for nameless and unknown tables too, because their records must still be read past to
    // reach the next table.
    readTable(name);
  }
  problem("TABLES section not closed");
}

void DxfBuilder::readTable(const std::string& tableName) {
  // Looked up afresh by name, and may be null; the loop then consumes the records without building
  // them.
  auto table = m_db->tableIdByName(tableName).openAs<OdDbSymbolTable>();
  while (peek()) {
    if (m_tag.code != 0) { advance(); continue; }
    std::string_view kw = m_tag.trimmed();
    // Tags trailing the ENDTAB are dropped with it. The other closing words below stay held, since
    // they belong to readTables().
    if (kw == "ENDTAB") { skipToNextZero(); return; }
    if (kw == "ENDSEC" || kw == "TABLE" || kw == "SECTION" || kw == "EOF") { problem("table " + tableName + " not closed", m_tag.position); return; }
    readRecord(m_record);
    if (!table) continue;
    OdDbObjectPtr obj = readTableRecord(tableName, m_record);
    auto rec = odCast<OdDbSymbolTableRecord>(obj);
    if (!rec) continue;
    rec->setOwnerId(table->objectId());
    if (rec->name.isEmpty()) {
      // Shape-file styles have no name; every other record needs one.
      auto* style = dynamic_cast<OdDbTextStyleTableRecord*>(rec.get());
      if (!style || !style->isShapeFile()) {
        problem("unnamed " + tableName + " record", m_record.front().position);
        // The record already sits in the database, as readTableRecord() claimed its handle;
        // leaving here only keeps it out of the table.
        continue;
      }
      table->add(rec->objectId(), rec->name);
      continue;
    }
    // Built from the raw tag and not from the decoded name, because namedRecord() looks names up
    // by the raw form and both must arrive at the same key.
    std::string key;
    for (const auto& t : m_record) if (t.code == 2) { key = upperKey(t.raw); break; }
    // Stays null for tables such as VPORT, where several records may share a name (a tiled screen
    // has one "*Active" per tile) and must not count as duplicates.
    std::unordered_map<std::string, OdDbObjectId>* cache = nullptr;
    if (tableName == "LAYER") cache = &m_layers;
    else if (tableName == "LTYPE") cache = &m_ltypes;
    else if (tableName == "STYLE") cache = &m_styles;
    else if (tableName == "DIMSTYLE") cache = &m_dimstyles;
    else if (tableName == "BLOCK_RECORD") cache = &m_blocks;
    if (cache && !key.empty()) {
      // The first record of a name wins; in recovery a later one is left out of both the cache and
      // the table.
      if (cache->count(key)) { problem("duplicate " + tableName + " record " + key, m_record.front().position); continue; }
      cache->emplace(key, rec->objectId());
    }
    table->add(rec->objectId(), rec->name);
    if (tableName == "BLOCK_RECORD") {
      bool model;
      // Ties the drawing's two spaces to the records of this file; model is meaningful only inside
      // this branch.
      if (isSpaceBlockName(key, model)) {
        if (model) m_db->setModelSpaceId(rec->objectId());
        else m_db->setPaperSpaceId(rec->objectId());
      }
    }
  }
  problem("table " + tableName + " not closed");
}

// Makes the object for one record and fills it from the tags. Owner, name cache and entry in the
// table are left to readTable(); a null result means that nothing entered the database.
OdDbObjectPtr DxfBuilder::readTableRecord(const std::string& tableName, const Tags& tags) {
  std::string kind = upperKey(tags.front().raw);
  OdDbSymbolTableRecordPtr rec;
  if (kind == "LAYER") rec = odMake<OdDbLayerTableRecord>();
  else if (kind == "LTYPE") rec = odMake<OdDbLinetypeTableRecord>();
  else if (kind == "STYLE") rec = odMake<OdDbTextStyleTableRecord>();
  else if (kind == "BLOCK_RECORD") rec = odMake<OdDbBlockTableRecord>();
  else if (kind == "DIMSTYLE") rec = odMake<OdDbDimStyleTableRecord>();
  else if (kind == "VPORT") rec = odMake<OdDbViewportTableRecord>();
  else if (kind == "VIEW") rec = odMake<OdDbViewTableRecord>();
  else if (kind == "UCS") rec = odMake<OdDbUCSTableRecord>();
  else if (kind == "APPID") rec = odMake<OdDbRegAppTableRecord>();
  else { problem("record " + kind + " in table " + tableName, tags.front().position); return {}; }
  // Tested before the handle is claimed, so that a record in the wrong table leaves no object
  // behind.
  if (kind != tableName) { problem("record " + kind + " in table " + tableName, tags.front().position); return {}; }
  // Dimension styles carry their handle in group 105, because group 5 is a dimension variable
  // there.
  claimHandle(tags, rec, kind == "DIMSTYLE" ? 105 : 5);

  // The cast that succeeds selects the branch in the loop below. An APPID record matches none of
  // them and takes just the common groups.
  auto* layer = dynamic_cast<OdDbLayerTableRecord*>(rec.get());
  auto* ltype = dynamic_cast<OdDbLinetypeTableRecord*>(rec.get());
  auto* style = dynamic_cast<OdDbTextStyleTableRecord*>(rec.get());
  auto* btr = dynamic_cast<OdDbBlockTableRecord*>(rec.get());
  auto* dim = dynamic_cast<OdDbDimStyleTableRecord*>(rec.get());
  auto* vp = dynamic_cast<OdDbViewportTableRecord*>(rec.get());
  auto* view = dynamic_cast<OdDbViewTableRecord*>(rec.get());
  auto* ucs = dynamic_cast<OdDbUCSTableRecord*>(rec.get());
  bool ownerSet = false, marker = false;
  for (size_t i = 1; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    int c = t.code;
    if (c == 5 || (c == 105 && !dim)) continue;
    if (c == 105 && dim) continue;
    if (c == 100) { marker = true; continue; }
    // Must come before the test for 330: reactors inside such a group use that code too and would
    // be taken for the owner.
    if (c == 102) { readAppGroup(*rec, tags, i); continue; }
    if (c == 1001) { readXData(*rec, tags, i); break; }
    // The first 330 ahead of the subclass markers names the owner. It is passed over, because
    // readTable() sets the owner from the table actually being read.
    if (c == 330 && !ownerSet && !marker) { ownerSet = true; continue; }
    if (c == 2) { rec->name = str(t); continue; }
    if (c == 70 && !dim) { rec->flags = intValue(t); continue; }
    if (layer) {
      switch (c) {
        // The sign carries the on/off state, so -3 means a layer that is off. Index 0 is no colour
        // of its own for a layer and is replaced by 7.
        case 62: { int ci = intValue(t); layer->off = ci < 0; layer->color.setColorIndex(ci == 0 ? 7 : ci); break; }
        // The index is saved before setRGB() and put back after it, so the value from group 62 is
        // not lost to the true colour.
        case 420: { uint32_t rgb = uint32_t(integer(t)); int idx = layer->color.colorIndex(); layer->color.setRGB(rgb); layer->color.setColorIndex(idx); break; }
        case 6: layer->linetype = linetypeByName(t.raw); break;
        case 290: layer->plottable = integer(t) != 0; break;
        case 370: layer->lineWeightValue = OdDb::LineWeight(intValue(t)); break;
        default: break;
      }
    } else if (ltype) {
      switch (c) {
        case 3: ltype->description = str(t); break;
        case 40: ltype->patternLength = real(t); break;
        // Group 49 opens a new dash, and the groups below describe the latest one: after 49, 49,
        // 74 the complex type belongs to the second dash. Groups before the first 49 are ignored,
        // and no more than 1024 dashes are kept.
        case 49: if (ltype->dashes.size() < 1024) { ltype->dashes.emplace_back(); ltype->dashes.back().length = real(t); } break;
        case 74: if (!ltype->dashes.empty()) ltype->dashes.back().complexType = intValue(t); break;
        case 75: if (!ltype->dashes.empty()) ltype->dashes.back().shapeNumber = intValue(t); break;
        case 340: if (!ltype->dashes.empty()) ltype->dashes.back().style = ref(t); break;
        case 46: if (!ltype->dashes.empty()) ltype->dashes.back().scale = real(t); break;
        case 50: if (!ltype->dashes.empty()) ltype->dashes.back().rotation = deg(real(t)); break;
        case 44: if (!ltype->dashes.empty()) ltype->dashes.back().offsetX = real(t); break;
        case 45: if (!ltype->dashes.empty()) ltype->dashes.back().offsetY = real(t); break;
        case 9: if (!ltype->dashes.empty()) ltype->dashes.back().text = str(t); break;
        default: break;
      }
    } else if (style) {
      switch (c) {
        case 3: style->fileName = str(t); break;
        case 4: style->bigFontFileName = str(t); break;
        case 40: style->textSize = real(t); break;
        case 41: style->xScale = real(t); break;
        case 50: style->obliquingAngle = deg(real(t)); break;
        case 71: style->generationFlags = intValue(t); break;
        case 42: style->priorSize = real(t); break;
        default: break;
      }
    } else if (btr) {
      switch (c) {
        case 340: btr->layout = ref(t); break;
        case 70: btr->insertUnits = intValue(t); break;
        case 280: btr->explodable = integer(t) != 0; break;
        case 281: btr->scaleUniformly = integer(t) != 0; break;
        default: break;
      }
    } else if (dim) {
      if (c == 70) { rec->flags = intValue(t); continue; }
      // Dimension variables are stored by group code instead of in named fields: reals, integers,
      // handles (340 to 349, as number and text) and strings. A code that occurs twice keeps its
      // last value.
      DxfTag::Type ty = dxfCodeType(c);
      OdResBuf r;
      if (ty == DxfTag::kReal) r = OdResBuf::makeReal(c, real(t));
      else if (ty == DxfTag::kInt) r = OdResBuf::makeInt(c, integer(t));
      else if (c >= 340 && c <= 349) { r.code = c; r.kind = OdResBuf::kHandle; uint64_t h; if (t.toHandle(h)) r.integer = int64_t(h); r.str = str(t); }
      else r = OdResBuf::makeString(c, str(t));
      dim->values[c] = std::move(r);
    } else if (vp) {
      // Coordinates arrive one per tag, the tens digit giving the axis: 16, 26 and 36 are x, y and
      // z of the view direction. A component the file omits keeps its default.
      switch (c) {
        case 10: vp->lowerLeft.x = real(t); break;
        case 20: vp->lowerLeft.y = real(t); break;
        case 11: vp->upperRight.x = real(t); break;
        case 21: vp->upperRight.y = real(t); break;
        case 12: vp->center.x = real(t); break;
        case 22: vp->center.y = real(t); break;
        case 16: vp->viewDirection.x = real(t); break;
        case 26: vp->viewDirection.y = real(t); break;
        case 36: vp->viewDirection.z = real(t); break;
        case 17: vp->target.x = real(t); break;
        case 27: vp->target.y = real(t); break;
        case 37: vp->target.z = real(t); break;
        case 40: vp->height = real(t); break;
        case 41: vp->aspectRatio = real(t); break;
        case 42: vp->lensLength = real(t); break;
        case 43: vp->frontClip = real(t); break;
        case 44: vp->backClip = real(t); break;
        case 51: vp->twist = deg(real(t)); break;
        case 71: vp->viewMode = intValue(t); break;
        default: break;
      }
    } else if (view) {
      // The codes differ from those of VPORT although the fields look alike: here 41 is a width
      // and not an aspect ratio, the direction is 11 and not 16, and the twist is 50 and not 51.
      switch (c) {
        case 40: view->height = real(t); break;
        case 41: view->width = real(t); break;
        case 10: view->center.x = real(t); break;
        case 20: view->center.y = real(t); break;
        case 11: view->viewDirection.x = real(t); break;
        case 21: view->viewDirection.y = real(t); break;
        case 31: view->viewDirection.z = real(t); break;
        case 12: view->target.x = real(t); break;
        case 22: view->target.y = real(t); break;
        case 32: view->target.z = real(t); break;
        case 42: view->lensLength = real(t); break;
        case 50: view->twist = deg(real(t)); break;
        default: break;
      }
    } else if (ucs) {
      // Only the origin and two axes are stored, the last digit choosing among them: 0 for the
      // origin, 1 for the x axis, 2 for the y axis.
      switch (c) {
        case 10: ucs->origin.x = real(t); break;
        case 20: ucs->origin.y = real(t); break;
        case 30: ucs->origin.z = real(t); break;
        case 11: ucs->xAxis.x = real(t); break;
        case 21: ucs->xAxis.y = real(t); break;
        case 31: ucs->xAxis.z = real(t); break;
        case 12: ucs->yAxis.x = real(t); break;
        case 22: ucs->yAxis.y = real(t); break;
        case 32: ucs->yAxis.z = real(t); break;
        default: break;
      }
    }
  }
  if (style) {
    // A TrueType face name rides in the ACAD extended data.
    OdResBufArray acad = rec->xData(L"ACAD");
    // Possible only after the loop, which has read the extended data by then. The face is taken
    // only when the first item is a string (1000), so other ACAD data leaves the typeface alone.
    if (!acad.empty() && acad.front().code == 1000) style->typeface = acad.front().str;
  }
  return rec;
}
