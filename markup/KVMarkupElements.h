// The classes that a markup file can hold, by the names of their elements, and the shapes that the creation tool
// makes, by its kind. Each class adds one line to the table in KVMarkupElements.cpp.
#pragma once

#include <memory>

#include "markup/KVEntity.h"

// Kinds of the markup creation tool.
enum KVMarkupKind : int
{
    kKindRedLine = 0,
    kKindRect = 1,
    kKindCirRect = 2,
    kKindEllipse = 3,
    kKindCloud = 4,
    kKindText = 5,
    kKindGripDrag = 7,
    kKindNone = 8,
    kKindNoTool = -1, // the row of a class that no tool makes
};

struct KVMarkupElement
{
    const char* pszName;                    // element name, compared without case when read
    std::unique_ptr<CKVEntity> (*pfnCreate)();
    int nKind;                              // the creation tool's kind that makes it, or kKindNoTool
};

// The row of an element name (compared without case), or null.
const KVMarkupElement* KVFindMarkupElement(const char* pszName);
// A new markup of the class the creation tool makes for the kind, or null when no class is there for it.
std::unique_ptr<CKVEntity> KVCreateMarkupOfKind(int nKind);
