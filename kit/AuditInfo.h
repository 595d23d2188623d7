// Receiver of the problems found while recovering a drawing.
#pragma once
#include "kit/OdString.h"

class OdDbAuditInfo {
public:
  virtual ~OdDbAuditInfo() = default;
  virtual void printError(const OdString& name, const OdString& value, const OdString& validation, const OdString& defaultValue) {
    (void)name; (void)value; (void)validation; (void)defaultValue;
  }
  virtual void printInfo(const OdString& info) { (void)info; }
  // Counts the error and tells printError; recovery fixes what it reports.
  void reportError(const OdString& name, const OdString& value, const OdString& validation, const OdString& defaultValue) {
    ++m_errors;
    if (m_fix) ++m_fixes;
    printError(name, value, validation, defaultValue);
  }
  int numErrors() const { return m_errors; }
  int numFixes() const { return m_fixes; }
  void setFixErrors(bool fix) { m_fix = fix; }
  bool fixErrors() const { return m_fix; }

private:
  int m_errors = 0, m_fixes = 0;
  bool m_fix = true;
};
