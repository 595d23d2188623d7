/*
 * Typed reads of a property value, and the table of named properties behind an importer. declare()
 * fills a slot, and the type of the value held there is what setProperty() demands from then on.
 * Both of its checks run before the slot is written, so a refused call leaves the old value in
 * place.
 */
#include "kit/DbImporter.h"

namespace {
[[noreturn]] void wrongType() { throw OdError(eNotThatKindOfClass, "property value of another type"); }
}  // namespace

bool OdRxValue::asBool() const {
  if (m_type != kBool) wrongType();
  return m_bool;
}

int OdRxValue::asInt() const {
  if (m_type != kInt) wrongType();
  return m_int;
}

double OdRxValue::asDouble() const {
  // An integer widens here, which setProperty() relies on to turn an int into a real; the other
  // accessors convert nothing.
  if (m_type == kInt) return m_int;
  if (m_type != kDouble) wrongType();
  return m_double;
}

const OdString& OdRxValue::asString() const {
  if (m_type != kString) wrongType();
  return m_string;
}

const OdRxObjectPtr& OdRxValue::asObject() const {
  if (m_type != kObject) wrongType();
  return m_object;
}

void OdDbImporter::declare(const OdString& name, const OdRxValue& initial) { m_props[name.c_str()] = initial; }

bool OdDbImporter::hasProperty(const OdString& name) const { return m_props.count(name.c_str()) != 0; }

void OdDbImporter::setProperty(const OdString& name, const OdRxValue& value) {
  auto it = m_props.find(name.c_str());
  if (it == m_props.end()) throw OdError(eKeyNotFound, "no property " + name.toUtf8());
  OdRxValue::Type want = it->second.type();
  bool ok = value.type() == want || (want == OdRxValue::kDouble && value.type() == OdRxValue::kInt) ||
            (want == OdRxValue::kObject && value.type() == OdRxValue::kNone);
  if (!ok) throw OdError(eNotThatKindOfClass, "property " + name.toUtf8() + " takes a value of another type");
  // An int 3 is stored as 3.0 and an empty value as a null object, so the slot keeps its type and
  // still accepts a later 2.5 or object.
  if (want == OdRxValue::kDouble) it->second = OdRxValue(value.asDouble());
  else if (value.type() == OdRxValue::kNone) it->second = OdRxValue(OdRxObjectPtr());
  else it->second = value;
}

OdRxValue OdDbImporter::property(const OdString& name) const {
  auto it = m_props.find(name.c_str());
  if (it == m_props.end()) throw OdError(eKeyNotFound, "no property " + name.toUtf8());
  return it->second;
}
