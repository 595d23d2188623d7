// Importers: objects that fill a database from a foreign format, configured through named properties.
#pragma once
#include "kit/OdString.h"
#include "kit/SmartPtr.h"
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

// One property value: nothing, a flag, an integer, a real, a string or a kit object.
class OdRxValue {
public:
  enum Type { kNone, kBool, kInt, kDouble, kString, kObject };
  OdRxValue() = default;
  OdRxValue(bool b) : m_type(kBool), m_bool(b) {}
  OdRxValue(int i) : m_type(kInt), m_int(i) {}
  OdRxValue(double d) : m_type(kDouble), m_double(d) {}
  OdRxValue(const OdString& s) : m_type(kString), m_string(s) {}
  OdRxValue(const wchar_t* s) : m_type(kString), m_string(s) {}
  OdRxValue(const OdRxObjectPtr& o) : m_type(kObject), m_object(o) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<OdRxObject, T>>>
  OdRxValue(const OdSmartPtr<T>& o) : m_type(kObject), m_object(o) {}

  Type type() const { return m_type; }
  // Typed access; OdError(eNotThatKindOfClass) when the value is of another type (an int reads as a real).
  bool asBool() const;
  int asInt() const;
  double asDouble() const;
  const OdString& asString() const;
  const OdRxObjectPtr& asObject() const;

private:
  Type m_type = kNone;
  bool m_bool = false;
  int m_int = 0;
  double m_double = 0;
  OdString m_string;
  OdRxObjectPtr m_object;
};

// An importer with a fixed set of typed properties: setting an unknown name or a value of the wrong
// type throws OdError (eKeyNotFound / eNotThatKindOfClass) and changes nothing.
class OdDbImporter : public OdRxObject {
public:
  const char* isA() const override { return "OdDbImporter"; }
  void setProperty(const OdString& name, const OdRxValue& value);
  OdRxValue property(const OdString& name) const;
  bool hasProperty(const OdString& name) const;

  // Imports the file the properties name into their database; throws OdError when it cannot.
  virtual void import() = 0;
  // Imports bytes already in memory (the file-name property then only names them).
  virtual void importBytes(const uint8_t* data, size_t size) = 0;

protected:
  // Declares a property with its type and initial value.
  void declare(const OdString& name, const OdRxValue& initial);

private:
  std::map<std::wstring, OdRxValue> m_props;  // by name
};
using OdDbImporterPtr = OdSmartPtr<OdDbImporter>;
