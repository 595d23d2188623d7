// BLOCKS, ENTITIES and OBJECTS sections, and the checks after reading.
#include "kit/dxf/DxfBuilder.h"
#include "kit/dxf/DxfReader.h"
#include <algorithm>
#include <cstring>

namespace {

// Makes the key that block names and record types are compared by: blanks and tabs go from both
// ends, a carriage return from the end only, and a to z become capitals, so " Door\r" gives
// "DOOR". Bytes outside a to z stay as they are, so an accented letter still differs from its
// capital.
std::string upper(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  std::string k(s);
  for (auto& c : k) if (c >= 'a' && c <= 'z') c = char(c - 32);
  return k;
}

}  // namespace

// Each BLOCK record is tied to a block record in three tries: through its owner handle, by name in
// m_blocks, and last by making one. readEntities then fills it and stops in front of ENDBLK, which
// is read here so that its handle is kept too.
void DxfBuilder::readBlocks() {
  int unnamed = 0;
  while (peek()) {
    // Goes on only in recovery, one tag at a time, until the next 0-tag puts the loop back in
    // step.
    if (m_tag.code != 0) { problem("group code " + std::to_string(m_tag.code) + " between blocks", m_tag.position); advance(); continue; }
    std::string_view kw = m_tag.trimmed();
    if (kw == "ENDSEC") { advance(); return; }
    // The tag is not consumed, so whoever reads on still finds the SECTION or EOF.
    if (kw == "SECTION" || kw == "EOF") { problem("BLOCKS section not closed", m_tag.position); return; }
    if (kw != "BLOCK") { problem("record " + std::string(kw.substr(0, 40)) + " outside a block", m_tag.position); skipToNextZero(); continue; }
    readRecord(m_record);
    size_t pos = m_record.front().position;
    std::string_view nameRaw;
    OdDbObjectId ownerRef;
    OdGePoint3d base;
    int flags = 0;
    OdString path, description;
    bool ownerSeen = false;
    for (size_t i = 1; i < m_record.size(); ++i) {
      const DxfTag& t = m_record[i];
      switch (t.code) {
        case 2: nameRaw = t.raw; break;
        // Code 3 repeats the name and only fills in while code 2 has given none; a code 2 that
        // comes later still replaces it.
        case 3: if (nameRaw.empty()) nameRaw = t.raw; break;
        // Only the first 330 names the owning block record; later ones are ignored.
        case 330: if (!ownerSeen) { ownerSeen = true; ownerRef = ref(t); } break;
        case 70: flags = intValue(t); break;
        case 10: base.x = real(t); break;
        case 20: base.y = real(t); break;
        case 30: base.z = real(t); break;
        case 1: path = str(t); break;
        case 4: description = str(t); break;
        // Jumps to the closing 102, so that a 330 inside an application group is not taken for the
        // owner. If the group is never closed, j runs to the end of the record and the loop ends.
        case 102: { size_t j = i; for (++j; j < m_record.size() && m_record[j].code != 102; ++j) {} i = j; break; }
        // Extended data ends the record's own values; moving i to the end leaves the loop, which a
        // break inside the switch could not do.
        case 1001: i = m_record.size(); break;
        default: break;
      }
    }
    OdDbBlockTableRecordPtr btr = ownerRef.openAs<OdDbBlockTableRecord>();
    std::string key = upper(nameRaw);
    if (key.empty()) {
      problem("block without a name", pos);
      // The record reached through the owner handle may know the name that the BLOCK lacks.
      // Otherwise a numbered name is made up, the first being *U_UNNAMED1. nameRaw is cleared as
      // well because it may hold blanks only: the key is empty after trimming while nameRaw is
      // not, and the creation below would then use the blanks.
      if (btr && !btr->name.isEmpty()) key = upper(btr->name.toUtf8());
      else {
        key = "*U_UNNAMED" + std::to_string(++unnamed);
        nameRaw = {};
      }
    }
    // Reached when the record has no owner handle or the handle leads to something other than a
    // block record. m_blocks is searched by the capitalized key.
    if (!btr) {
      auto it = m_blocks.find(key);
      if (it != m_blocks.end()) btr = it->second.openAs<OdDbBlockTableRecord>();
    }
    // The first definition keeps its record and its entities. The second is moved to a name of its
    // own: with no made-up names so far, a second DOOR becomes DOOR_1. Releasing btr and clearing
    // nameRaw sends it through the creation below under that key. The counter is shared with the
    // unnamed blocks, so a number is not used twice in the section.
    if (btr && std::find(m_definedBlocks.begin(), m_definedBlocks.end(), btr->objectId()) != m_definedBlocks.end()) {
      problem("second definition of block " + key, pos);
      btr.release();
      key += "_" + std::to_string(++unnamed);
      nameRaw = {};
    }
    if (!btr) {
      // The name goes in as the file spells it; the capitalized key serves only where nameRaw was
      // cleared above.
      OdDbObjectId id = nameRaw.empty() ? namedRecord("BLOCK_RECORD", m_blocks, key, true, [] { return odMake<OdDbBlockTableRecord>(); })
                                        : namedRecord("BLOCK_RECORD", m_blocks, nameRaw, true, [] { return odMake<OdDbBlockTableRecord>(); });
      btr = id.openAs<OdDbBlockTableRecord>();
    }
    if (!btr) { skipSection(); return; }
    // A reference read earlier may have made this record. Now that it has a definition it must
    // leave the list, or resolve() would report it as referenced but not defined.
    auto placeholder = std::find(m_placeholderBlocks.begin(), m_placeholderBlocks.end(), btr->objectId());
    if (placeholder != m_placeholderBlocks.end()) m_placeholderBlocks.erase(placeholder);
    m_definedBlocks.push_back(btr->objectId());
    bool model;
    // The two spaces are known by name in either spelling, with a star or a dollar sign. An id
    // that is already set stays, so the first block found, or what was set before this section,
    // wins.
    if (std::string k = upper(btr->name.toUtf8()); k == "*MODEL_SPACE" || k == "$MODEL_SPACE" || k == "*PAPER_SPACE" || k == "$PAPER_SPACE") {
      model = k.find("MODEL") != std::string::npos;
      if (model && m_db->getModelSpaceId().isNull()) m_db->setModelSpaceId(btr->objectId());
      if (!model && m_db->getPaperSpaceId().isNull()) m_db->setPaperSpaceId(btr->objectId());
    }
    btr->origin = base;
    btr->blockFlags = flags;
    btr->pathName = path;
    btr->description = description;
    // BLOCK is kept as a plain object so that its handle stays in use and linked to the block
    // record. This has to happen before readEntities, which refills m_record.
    auto begin = odMake<OdDbUnknownObject>("BLOCK");
    btr->blockBeginId = claimHandle(m_record, begin);
    begin->setOwnerId(btr->objectId());
    readEntities(btr.get(), true);
    // readEntities also returns on ENDSEC, SECTION, EOF, another BLOCK or the end of the data.
    // Then blockEndId is left unset and the outer loop deals with the waiting tag.
    if (peek() && m_tag.code == 0 && m_tag.trimmed() == "ENDBLK") {
      readRecord(m_record);
      auto end = odMake<OdDbUnknownObject>("ENDBLK");
      btr->blockEndId = claimHandle(m_record, end);
      end->setOwnerId(btr->objectId());
    }
  }
  // Reached only when the data ends without an ENDSEC.
  problem("BLOCKS section not closed");
}

// In the ENTITIES section the owner argument is not used: the entity's own paper-space flag picks
// the space. Inside a block definition the entity goes to the given owner, whatever its flag says.
void DxfBuilder::addEntity(OdDbBlockTableRecord* owner, OdDbEntity* ent, bool inEntitiesSection) {
  // The owner stays alive through the database (and, for the spaces, the cached pointers).
  OdDbBlockTableRecord* target = owner;
  if (inEntitiesSection) {
    const bool paper = ent->isInPaperSpaceFlag();
    OdDbObjectId space = paper ? m_db->getPaperSpaceId() : m_db->getModelSpaceId();
    OdDbBlockTableRecordPtr& cached = paper ? m_paperSpaceBlock : m_modelSpaceBlock;
    // The space's block is opened once and reused for the entities that follow; comparing ids
    // renews it if the database's space has changed since.
    if (!cached || cached->objectId() != space) cached = space.openAs<OdDbBlockTableRecord>();
    if (!cached) {
      if (m_chunk) throw ChunkStop{};  // the space's block is made by the serial road
      const char* name = paper ? "*Paper_Space" : "*Model_Space";
      OdDbObjectId id = blockByName(name, true);
      // This block is made on purpose, not for a reference that waits for a definition, so it must
      // not stay among the placeholders.
      m_placeholderBlocks.erase(std::remove(m_placeholderBlocks.begin(), m_placeholderBlocks.end(), id), m_placeholderBlocks.end());
      if (paper) m_db->setPaperSpaceId(id); else m_db->setModelSpaceId(id);
      cached = id.openAs<OdDbBlockTableRecord>();
    }
    target = cached.get();
  }
  if (!target) return;
  ent->setOwnerId(target->objectId());
  if (m_chunk) {
    // Joined in file order; the spaces stay what they are while chunks run.
    (ent->isInPaperSpaceFlag() ? m_chunk->paper : m_chunk->model).push_back(ent->objectId());
    return;
  }
  target->entityIds.push_back(ent->objectId());
}

// Reads the top-level entities of one block or of the ENTITIES section. Of the tags that end it,
// only the ENDSEC of the ENTITIES section is consumed, and only by the serial road; ENDBLK, BLOCK,
// SECTION, EOF and an ENDSEC inside a block are left for the caller to see.
void DxfBuilder::readEntities(OdDbBlockTableRecord* owner, bool blocksSection) {
  while (peek()) {
    // Asked before the tag is used, so a chunk that ends here ends between units. The sub-entity
    // loop below does not come back to this point, which keeps an owner and its sub-entities in
    // one chunk.
    if (m_chunk && !chunkUnit()) return;
    if (m_tag.code != 0) { problem("group code " + std::to_string(m_tag.code) + " between entities", m_tag.position); advance(); continue; }
    std::string_view kw = m_tag.trimmed();
    if (blocksSection && dxftext::equals(kw, "ENDBLK")) return;
    if (dxftext::equals(kw, "ENDSEC")) {
      if (blocksSection) { problem("block not closed by ENDBLK", m_tag.position); return; }
      // The section's end is the serial road's. The last chunk meets it in every read: returning ends the chunk as
      // a stop does, without the first exception's cost (the unwinder reads the module's whole unwind table).
      if (m_chunk) return;
      advance();
      return;
    }
    // BLOCK ends the reading too: when an ENDBLK is missing, the next block's entities do not run
    // into this one.
    if (dxftext::equals(kw, "SECTION") || dxftext::equals(kw, "EOF") || dxftext::equals(kw, "BLOCK")) {
      problem(blocksSection ? "block not closed by ENDBLK" : "ENTITIES section not closed", m_tag.position);
      return;
    }
    readRecord(m_record);
    std::string_view type = m_record.front().trimmed();
    // Sub-entities are normally taken by the loop below, right after their owner. One that turns
    // up here, such as a VERTEX after a LINE, has nothing to belong to; its record is already
    // read, so the loop goes on with the next one.
    if (dxftext::equals(type, "VERTEX") || dxftext::equals(type, "SEQEND") || dxftext::equals(type, "ATTRIB")) {
      problem(std::string(type) + " without its owner", m_record.front().position);
      continue;
    }
    OdDbEntityPtr ent = readEntity(m_record);
    if (!ent) continue;
    addEntity(owner, ent.get(), !blocksSection);
    // Only POLYLINE makes a polyline with vertices and only INSERT a block reference (readEntity).
    auto* pl = dxftext::equals(type, "POLYLINE") ? static_cast<OdDbPolylineBase*>(ent.get()) : nullptr;
    auto* ins = dxftext::equals(type, "INSERT") ? static_cast<OdDbBlockReference*>(ent.get()) : nullptr;
    // From here on pl and ins tell the kind of owner. The type text was taken from m_record, which
    // the sub-entity records refill, so it must not be used below.
    if (!pl && !ins) continue;
    // Sub-entities follow their owner: VERTEX records of a POLYLINE, ATTRIB records of an INSERT, then SEQEND.
    auto isChild = [&](std::string_view n) { return pl ? dxftext::equals(n, "VERTEX") : dxftext::equals(n, "ATTRIB"); };
    while (peek() && m_tag.code == 0 && isChild(m_tag.trimmed())) {
      readRecord(m_record);
      OdDbEntityPtr sub = readEntity(m_record);
      if (!sub) continue;
      // Sub-entities belong to their polyline or insert and are listed there only. They do not
      // pass through addEntity, so they do not appear among the entities of the block.
      sub->setOwnerId(ent->objectId());
      if (pl) pl->vertexIds.push_back(sub->objectId());
      else ins->attributeIds.push_back(sub->objectId());
    }
    // A missing SEQEND is a problem for a polyline only, since an INSERT without attributes has
    // none. The position reported is that of the last record read, which is the last vertex if
    // there were any.
    if (peek() && m_tag.code == 0 && dxftext::equals(m_tag.trimmed(), "SEQEND")) {
      readRecord(m_record);
      OdDbEntityPtr end = readEntity(m_record);
      if (end) {
        end->setOwnerId(ent->objectId());
        if (pl) pl->seqendId = end->objectId(); else ins->seqendId = end->objectId();
      }
    } else if (pl) {
      problem("POLYLINE without SEQEND", m_record.empty() ? 0 : m_record.front().position);
    }
  }
  // A block cut off by the end of the data is not reported here, because readBlocks then leaves
  // its own loop and reports the unclosed section.
  if (!blocksSection) problem("ENTITIES section not closed");
}

// ---------------------------------------------------------------- objects

void DxfBuilder::readObjects() {
  while (peek()) {
    if (m_tag.code != 0) { problem("group code " + std::to_string(m_tag.code) + " between objects", m_tag.position); advance(); continue; }
    std::string_view kw = m_tag.trimmed();
    if (kw == "ENDSEC") { advance(); return; }
    if (kw == "SECTION" || kw == "EOF") { problem("OBJECTS section not closed", m_tag.position); return; }
    readRecord(m_record);
    OdDbObjectPtr obj = readObject(m_record);
    // The counter rises with every object, so only the very first can become the root dictionary.
    // If that one is an XRECORD and a dictionary follows, m_rootDictionary stays null and
    // resolve() leaves the database's own setting alone.
    if (obj && m_objectsRead++ == 0 && dynamic_cast<OdDbDictionary*>(obj.get())) m_rootDictionary = obj->objectId();
  }
  problem("OBJECTS section not closed");
}

// Makes the object its type name asks for, or an unknown object that keeps the name, then goes
// through the tags once. At most one of the typed pointers is set and chooses the branch; marker
// holds the latest subclass name (code 100) and decides what a code means where the same one is
// used twice.
OdDbObjectPtr DxfBuilder::readObject(const Tags& tags) {
  std::string kind = upper(tags.front().raw);
  OdDbObjectPtr obj;
  OdDbDictionary* dict = nullptr;
  OdDbXrecord* xrec = nullptr;
  OdDbLayout* layout = nullptr;
  OdDbRasterImageDef* imgdef = nullptr;
  OdDbSortentsTable* sortents = nullptr;
  OdDbMlineStyle* mlineStyle = nullptr;
  if (kind == "DICTIONARY" || kind == "ACDBDICTIONARYWDFLT") { auto d = odMake<OdDbDictionary>(); dict = d.get(); obj = d; }
  else if (kind == "XRECORD") { auto x = odMake<OdDbXrecord>(); xrec = x.get(); obj = x; }
  else if (kind == "LAYOUT") { auto l = odMake<OdDbLayout>(); layout = l.get(); obj = l; }
  else if (kind == "IMAGEDEF") { auto d = odMake<OdDbRasterImageDef>(); imgdef = d.get(); obj = d; }
  else if (kind == "SORTENTSTABLE") { auto t = odMake<OdDbSortentsTable>(); sortents = t.get(); obj = t; }
  else if (kind == "MLINESTYLE") { auto m = odMake<OdDbMlineStyle>(); mlineStyle = m.get(); obj = m; }
  else obj = odMake<OdDbUnknownObject>(kind);
  claimHandle(tags, obj);

  bool ownerSet = false;
  std::string marker;
  OdString pendingName;
  bool havePendingName = false;
  for (size_t i = 1; i < tags.size(); ++i) {
    const DxfTag& t = tags[i];
    int c = t.code;
    // The style's own reader takes everything from the first tag after the marker. Owner and
    // application groups come before it and have gone through the common tests below.
    if (mlineStyle && marker == "AcDbMlineStyle") {
      readMlineStyle(*mlineStyle, tags, i);
      break;
    }
    // Stands before the common tests because code 5 means something else here: it is the sort
    // handle of the pair that the last 331 opened, not the object's own handle, which the test
    // below would skip. So 331/2A followed by 5/1F gives one pair. A 5 before any 331 is ignored.
    if (sortents && marker == "AcDbSortentsTable") {
      // entity (331) and sort handle (5) pairs after the block (330)
      if (c == 330) sortents->blockId = ref(t);
      else if (c == 331) sortents->sortHandles.emplace_back(ref(t), OdDbHandle());
      else if (c == 5 && !sortents->sortHandles.empty()) OdDbHandle::parse(t.trimmed(), sortents->sortHandles.back().second);
      continue;
    }
    if (c == 5 || (c == 105 && marker.empty())) continue;
    if (c == 100) { marker = std::string(t.trimmed()); continue; }
    if (c == 102 && !xrec) { readAppGroup(*obj, tags, i); continue; }
    // An xrecord has application groups only before its first subclass marker; after that, 102 is
    // data like any other code.
    if (c == 102 && xrec && marker.empty()) { readAppGroup(*obj, tags, i); continue; }
    // Extended data closes the object, so nothing is read after it. In an xrecord 1001 does not
    // end the reading.
    if (c == 1001 && !xrec) { readXData(*obj, tags, i); break; }
    // The owner is the first 330 before any subclass marker. Later ones have their own meaning,
    // such as the block record of a layout.
    if (c == 330 && !ownerSet && marker.empty()) { ownerSet = true; obj->setOwnerId(ref(t)); continue; }
    if (dict) {
      if (c == 280) dict->hardOwner = integer(t) != 0;
      else if (c == 281) dict->cloning = intValue(t);
      else if (c == 3) { pendingName = str(t); havePendingName = true; }
      else if ((c == 350 || c == 360) && havePendingName) {
        OdDbObjectId id = ref(t);
        if (!id.isNull()) dict->setAt(pendingName, id);
        havePendingName = false;
      }
    } else if (xrec) {
      if (marker != "AcDbXrecord") continue;
      // A 280 ahead of all data is the cloning flag; once a value is stored, 280 is data. So
      // 280/1, 1/abc, 280/5 gives cloning 1 and two values, the text and the integer 5.
      if (c == 280 && xrec->data.empty()) { xrec->cloning = intValue(t); continue; }
      DxfTag::Type ty = dxfCodeType(c);
      // The coordinates of a point are joined into one value under the code of its x: 11/1.5,
      // 21/2, 31/0 becomes a point with code 11 at (1.5, 2, 0). y and z are taken only if they
      // come next, and a missing one stays 0. The ++i steps over them so that they are not stored
      // again as single numbers.
      if (c >= 10 && c <= 18) {
        OdGePoint3d p(real(t), 0, 0);
        if (i + 1 < tags.size() && tags[i + 1].code == c + 10) p.y = real(tags[++i]);
        if (i + 1 < tags.size() && tags[i + 1].code == c + 20) p.z = real(tags[++i]);
        xrec->data.push_back(OdResBuf::makePoint(c, p));
      } else if (ty == DxfTag::kReal) xrec->data.push_back(OdResBuf::makeReal(c, real(t)));
      else if (ty == DxfTag::kInt) xrec->data.push_back(OdResBuf::makeInt(c, integer(t)));
      else if (ty == DxfTag::kBinaryChunk) { OdResBuf r; r.code = c; r.kind = OdResBuf::kBinary; r.bytesForWrite().assign(t.raw); xrec->data.push_back(std::move(r)); }
      else xrec->data.push_back(OdResBuf::makeString(c, str(t)));
    } else if (layout) {
      auto& p = layout->plot;
      // A layout record holds plot settings first and the layout's own values after the AcDbLayout
      // marker, with the same codes in both: 1 is the page setup name before it and the layout
      // name after it, and 70 holds different flags.
      if (marker == "AcDbLayout") {
        switch (c) {
          case 1: layout->name = str(t); break;
          case 70: layout->layoutFlags = intValue(t); break;
          case 71: layout->tabOrder = intValue(t); break;
          case 10: layout->limMin.x = real(t); break;
          case 20: layout->limMin.y = real(t); break;
          case 11: layout->limMax.x = real(t); break;
          case 21: layout->limMax.y = real(t); break;
          case 12: layout->insertionBase.x = real(t); break;
          case 22: layout->insertionBase.y = real(t); break;
          case 32: layout->insertionBase.z = real(t); break;
          case 14: layout->extMin.x = real(t); break;
          case 24: layout->extMin.y = real(t); break;
          case 34: layout->extMin.z = real(t); break;
          case 15: layout->extMax.x = real(t); break;
          case 25: layout->extMax.y = real(t); break;
          case 35: layout->extMax.z = real(t); break;
          case 146: layout->elevation = real(t); break;
          case 330: layout->blockRecord = ref(t); break;
          case 331: layout->lastActiveViewport = ref(t); break;
          default: break;
        }
      } else {
        switch (c) {
          case 1: p.pageSetupName = str(t); break;
          case 2: p.plotConfigName = str(t); break;
          case 4: p.paperSize = str(t); break;
          case 6: p.plotViewName = str(t); break;
          case 7: p.styleSheet = str(t); break;
          case 40: p.marginLeft = real(t); break;
          case 41: p.marginBottom = real(t); break;
          case 42: p.marginRight = real(t); break;
          case 43: p.marginTop = real(t); break;
          case 44: p.paperWidth = real(t); break;
          case 45: p.paperHeight = real(t); break;
          case 46: p.plotOrigin.x = real(t); break;
          case 47: p.plotOrigin.y = real(t); break;
          case 48: p.windowMin.x = real(t); break;
          case 49: p.windowMin.y = real(t); break;
          case 140: p.windowMax.x = real(t); break;
          case 141: p.windowMax.y = real(t); break;
          case 142: p.customScaleNumerator = real(t); break;
          case 143: p.customScaleDenominator = real(t); break;
          case 70: p.flags = intValue(t); break;
          case 72: p.paperUnits = intValue(t); break;
          case 73: p.rotation = intValue(t); break;
          case 74: p.plotType = intValue(t); break;
          case 75: p.standardScaleType = intValue(t); break;
          default: break;
        }
      }
    } else if (imgdef) {
      switch (c) {
        case 1: imgdef->fileName = str(t); break;
        case 10: imgdef->sizeInPixels.x = real(t); break;
        case 20: imgdef->sizeInPixels.y = real(t); break;
        case 11: imgdef->pixelSize.x = real(t); break;
        case 21: imgdef->pixelSize.y = real(t); break;
        case 280: imgdef->loaded = integer(t) != 0; break;
        case 281: imgdef->resolutionUnits = intValue(t); break;
        default: break;
      }
    }
  }
  return obj;
}

// ---------------------------------------------------------------- after reading

void DxfBuilder::resolve() {
  // Objects that came without a handle get the next free ones, above every handle of the file.
  for (const auto& id : m_provisionalIds) m_db->changeHandle(id, m_db->handseed());

  // Root dictionary: the first object of the OBJECTS section.
  if (!m_rootDictionary.isNull()) m_db->setNamedObjectsDictionaryId(m_rootDictionary);
  // What is left in this list was made for a reference and never got a BLOCK definition. The two
  // spaces are exempt, as they may exist without one.
  for (const auto& id : m_placeholderBlocks) {
    auto btr = id.openAs<OdDbBlockTableRecord>();
    if (btr && !btr->isModelSpace() && !btr->isPaperSpace()) problem("block " + btr->name.toUtf8() + " is referenced but not defined");
  }
  // Model and paper space by name when the table did not say.
  if (m_db->getModelSpaceId().isNull()) {
    // Looks only, without creating: if neither spelling is found the id stays null. This has to
    // come before fixLayouts(), which may give the model space to a layout that has lost its
    // block.
    OdDbObjectId id = blockByName("*Model_Space", false);
    if (id.isNull()) id = blockByName("$MODEL_SPACE", false);
    m_db->setModelSpaceId(id);
  }
  if (m_db->getPaperSpaceId().isNull()) {
    OdDbObjectId id = blockByName("*Paper_Space", false);
    if (id.isNull()) id = blockByName("$PAPER_SPACE", false);
    m_db->setPaperSpaceId(id);
  }
  fixLayouts();
  m_db->ensureDefaults();
  // Entities whose layer never was set go to layer 0.
  OdDbObjectId zero = m_db->getLayerZeroId();
  for (const auto& id : m_withoutLayer)
    if (auto e = id.openAs<OdDbEntity>()) e->setLayer(zero);
  odReadMTextColumns(m_columnTexts);
  // R12 to R14 files keep a viewport's model view in its extended data. Viewports belong to paper
  // layouts: model space, with most of the entities, is not walked for them.
  for (const auto& l : m_db->layoutsInTabOrder()) {
    // Model space is recognized from either side, by the layout itself or by the block it points
    // at.
    if (l->isModelLayout() || l->blockRecord == m_db->getModelSpaceId()) continue;
    // Only viewports without a usable view height are filled from extended data; the test is
    // written as "not greater than 0" so that a NaN counts as missing too.
    for (const auto& id : l->getViewports())
      if (auto vp = id.openAs<OdDbViewport>(); vp && !(vp->viewHeight > 0)) vp->readExtendedViewData();
  }
  // The active layout follows TILEMODE and the paper-space block.
  OdDbObjectId cur = m_db->currentLayoutId();
  if (!cur.isNull()) {
    // TILEMODE is read before the layout is set and written back after it, so the file's value
    // stands whatever setCurrentLayout() does to the header. It ends up as 0 or 1.
    bool tile = m_db->header().tileMode;
    m_db->setCurrentLayout(cur);
    m_db->header().tileMode = tile ? 1 : 0;
  }
}

// Gives each layout of the ACAD_LAYOUT dictionary a block that no other layout has, and makes the
// two point at each other. used holds the blocks already given out, so where two layouts claim the
// same block the one earlier in the dictionary keeps it.
void DxfBuilder::fixLayouts() {
  auto nod = m_db->getNamedObjectsDictionaryId().openAs<OdDbDictionary>();
  if (!nod) return;
  auto dict = nod->getAt(L"ACAD_LAYOUT").openAs<OdDbDictionary>();
  if (!dict) return;
  std::vector<OdDbObjectId> used;
  // Names of entries that are no layouts, removed after the loop because removing them inside it
  // would change the entries being walked.
  std::vector<OdString> broken;
  for (const auto& e : dict->entries()) {
    auto l = e.id.openAs<OdDbLayout>();
    if (!l) {
      problem("layout dictionary entry " + e.name.toUtf8() + " is no layout");
      broken.push_back(e.name);
      continue;
    }
    if (l->name.isEmpty()) l->name = e.name;
    auto btr = l->blockRecord.openAs<OdDbBlockTableRecord>();
    bool clash = btr && std::find(used.begin(), used.end(), btr->objectId()) != used.end();
    if (!btr || clash) {
      OdDbObjectId fix;
      // A block that names this layout repairs the link without loss.
      if (auto blocks = m_db->table(m_db->getBlockTableId())) {
        // Looks for the link from the other side: a block that names this layout and has not been
        // given to another.
        for (const auto& id : blocks->ids()) {
          auto b = id.openAs<OdDbBlockTableRecord>();
          if (b && b->layout == l->objectId() && std::find(used.begin(), used.end(), id) == used.end()) { fix = id; break; }
        }
      }
      if (!fix.isNull()) {
        // Writers of R12-style files leave the block records without handles; later files must link both ways.
        if (m_version >= 1015) problem("layout " + l->name.toUtf8() + " points at a missing block");
        else info("layout " + l->name.toUtf8() + " linked through its block");
      } else {
        problem("layout " + l->name.toUtf8() + " has no valid block");
        // A model layout gets the model space if that is still free. In every other case, and when
        // there is no model space yet, an empty paper-space block is made below.
        if (l->isModelLayout() && std::find(used.begin(), used.end(), m_db->getModelSpaceId()) == used.end()) fix = m_db->getModelSpaceId();
        if (fix.isNull()) {
          // used grows with every layout that gets a block, so the number differs each time: with
          // two blocks given out the name is *Paper_Space_fix2.
          std::string name = "*Paper_Space_fix" + std::to_string(used.size());
          fix = blockByName(name, true);
          m_placeholderBlocks.erase(std::remove(m_placeholderBlocks.begin(), m_placeholderBlocks.end(), fix), m_placeholderBlocks.end());
        }
      }
      l->blockRecord = fix;
      btr = fix.openAs<OdDbBlockTableRecord>();
    }
    if (btr) {
      if (btr->layout != l->objectId()) {
        // Noted only if the other layout really exists; a link that leads nowhere is replaced
        // without a word.
        if (!btr->layout.isNull() && btr->layout.openAs<OdDbLayout>()) info("block " + btr->name.toUtf8() + " pointed at another layout");
        btr->layout = l->objectId();
      }
      used.push_back(btr->objectId());
    }
  }
  for (const auto& n : broken) dict->remove(n);
}

// ---------------------------------------------------------------- entry points

bool odLooksLikeDxf(const uint8_t* data, size_t size) {
  // 22 bytes is the length of the whole binary signature: these 18 letters and four closing
  // control bytes, which are not compared here.
  if (size >= 22 && std::memcmp(data, "AutoCAD Binary DXF", 18) == 0) return true;
  size_t i = 0;
  // A UTF-8 byte order mark may stand before the first group code.
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
  // Text DXF begins with group code 0, or with 999 if a comment comes first, often with blanks
  // before it. The 0 must not be followed by another digit: "0" and a line break pass, "05" does
  // not.
  return i < size && data[i] == '0' && (i + 1 >= size || !(data[i + 1] >= '0' && data[i + 1] <= '9')) ? true
         : (i + 2 < size && data[i] == '9' && data[i + 1] == '9' && data[i + 2] == '9');
}

// Missing or empty data is tested first so that it gives eInvalidDrawing; otherwise it would fail
// the format test and be reported as an unsupported format.
OdDbDatabasePtr odReadDxfInChunks(const uint8_t* data, size_t size, const OdDbReadOptions& options, unsigned chunks) {
  if (!data || size == 0) throw OdError(eInvalidDrawing, "empty file");
  if (!odLooksLikeDxf(data, size)) throw OdError(eUnsupportedFormat, "not a DWG or DXF file");
  DxfBuilder builder(data, size, options, chunks);
  return builder.build();
}

OdDbDatabasePtr odReadDxf(const uint8_t* data, size_t size, const OdDbReadOptions& options) {
  return odReadDxfInChunks(data, size, options, 0);
}
