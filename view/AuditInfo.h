// The audit object handed to the kit's recovery: it discards the reports.
#pragma once
#include "kit/AuditInfo.h"

class AuditInfo : public OdDbAuditInfo
{
public:
    void printError(const OdString&, const OdString&, const OdString&, const OdString&) override {}
    void printInfo(const OdString&) override {}
};
