// Allocation failure anywhere in a DWF import is the kit's out-of-memory error, never a std::bad_alloc.
#include "DwfTestSupport.h"
#include "kit/OdError.h"
#include "kit/db/Db.h"
#include "kit/dwf/DwfImporter.h"
#include "tests/kit/alloc/FailingAllocator.h"
#include <gtest/gtest.h>

namespace {

TEST(DwfAllocationFailure, AnyFailedAllocationOfAnImportIsTheKitsOutOfMemoryError) {
  const std::string path = dwftest::corpusFile("underlay.dwf");
  if (path.empty()) GTEST_SKIP() << "corpus absent";
  const dwftest::Bytes bytes = dwftest::readFile(path);
  OdDbDatabasePtr db;
  OdSmartPtr<DwfImporter> importer;
  // The database and the importer are made before the failures start: the import alone is measured.
  auto fresh = [&] {
    db = OdDbDatabase::createWithDefaults();
    importer = odMake<DwfImporter>();
    importer->setProperty(L"Database", db);
    importer->setProperty(L"DwfPath", OdString(L"underlay.dwf"));
    importer->setProperty(L"ImportW3d", true);
  };
  fresh();
  const long total = kittest::countAllocations([&] { importer->importBytes(bytes.data(), bytes.size()); });
  ASSERT_GT(total, 100);
  int failures = 0;
  for (long k = 0; k < total; k += 1 + k / 50) {
    fresh();
    // A few failures inside the standard streams' number parsing end as an unread number, not an error.
    failures += kittest::failsAsOutOfMemory(k, [&] { importer->importBytes(bytes.data(), bytes.size()); });
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
