#include "view/MappedFileServices.h"

#include <windows.h>

#include <cstring>

namespace {

// The bytes of a mapped view; the view and the file (kept open, so that its sharing keeps writers out) go with the
// stream.
class CMappedFileStream : public OdStreamBuf
{
public:
    CMappedFileStream(HANDLE hFile, const uint8_t* pView, size_t nSize, const OdString& name)
        : m_hFile(hFile), m_pView(pView), m_nSize(nSize), m_name(name)
    {
    }
    ~CMappedFileStream() override
    {
        UnmapViewOfFile(m_pView);
        CloseHandle(m_hFile);
    }
    uint64_t length() const override { return m_nSize; }
    uint64_t tell() const override { return m_nPos; }
    void seek(uint64_t pos) override { m_nPos = pos > m_nSize ? m_nSize : size_t(pos); }
    size_t getBytes(void* pBuf, size_t n) override
    {
        if (n > m_nSize - m_nPos)
            n = m_nSize - m_nPos;
        if (n)
            std::memcpy(pBuf, m_pView + m_nPos, n);
        m_nPos += n;
        return n;
    }
    OdString fileName() const override { return m_name; }
    const uint8_t* data() const override { return m_pView; }

private:
    HANDLE m_hFile;
    const uint8_t* m_pView;
    size_t m_nSize;
    size_t m_nPos = 0;
    OdString m_name;
};

struct HandleCloser
{
    HANDLE h;
    ~HandleCloser()
    {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

// Whether the file's folder is on a fixed local disk: a network or removable one may fail a page read later, which
// a mapped view would turn into a fault of the container instead of a read error.
bool OnFixedDisk(const wchar_t* pszPath)
{
    wchar_t full[MAX_PATH + 1] = {};
    DWORD n = GetFullPathNameW(pszPath, MAX_PATH, full, nullptr);
    if (n == 0 || n > MAX_PATH || full[0] == L'\\')
        return false;
    wchar_t root[MAX_PATH + 1] = {};
    return GetVolumePathNameW(full, root, MAX_PATH) && root[0] != L'\\' && GetDriveTypeW(root) == DRIVE_FIXED;
}

OdStreamBufPtr MapForReading(const OdString& fileName)
{
    const wchar_t* pszPath = fileName.c_str();
    if (!OnFixedDisk(pszPath))
        return OdStreamBufPtr();
    // Shared for reading only: while the view is in use nobody may change the bytes under the reader.
    HandleCloser file{CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE || GetFileType(file.h) != FILE_TYPE_DISK)
        return OdStreamBufPtr();
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.h, &size) || size.QuadPart <= 0 || uint64_t(size.QuadPart) >= SIZE_MAX / 2)
        return OdStreamBufPtr();
    HandleCloser mapping{CreateFileMappingW(file.h, nullptr, PAGE_READONLY, 0, 0, nullptr)};
    if (!mapping.h)
        return OdStreamBufPtr();
    void* pView = MapViewOfFile(mapping.h, FILE_MAP_READ, 0, 0, 0);
    if (!pView)
        return OdStreamBufPtr();
    try
    {
        OdStreamBufPtr stream(new CMappedFileStream(file.h, static_cast<const uint8_t*>(pView), size_t(size.QuadPart),
                                                    fileName));
        file.h = nullptr;
        return stream;
    }
    catch (...)
    {
        UnmapViewOfFile(pView);
        throw;
    }
}

} // namespace

OdStreamBufPtr CMappedFileServices::createFile(const OdString& fileName, uint32_t accessMode,
                                               Oda::FileShareMode shareMode, Oda::FileCreationDisposition disposition)
{
    if (!(accessMode & Oda::kFileWrite) && disposition == Oda::kOpenExisting)
        if (OdStreamBufPtr mapped = MapForReading(fileName))
            return mapped;
    // Anything else (a network or removable disk, a file open for writing elsewhere, a device, an empty file, a view
    // that does not fit) is the kit's to read or refuse.
    return OdDbSystemServices::createFile(fileName, accessMode, shareMode, disposition);
}
