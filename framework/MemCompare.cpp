// memcmp of the Windows programs that link this library. The system runtime compares a byte at a time, and every
// comparison of two strings of run-time length goes there (names of layers, keywords and entity kinds while a drawing
// is read, map keys): here four bytes at a time, the first differing byte deciding the sign as before.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int memcmp(const void* pFirst, const void* pSecond, size_t nBytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(pFirst);
    const unsigned char* q = static_cast<const unsigned char*>(pSecond);
    for (; nBytes >= 4; nBytes -= 4, p += 4, q += 4)
    {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, q, 4);
        if (a != b)
        {
            // Little-endian words: the first byte in memory is the least significant; reversed, it leads.
            a = __builtin_bswap32(a);
            b = __builtin_bswap32(b);
            return a < b ? -1 : 1;
        }
    }
    for (; nBytes; --nBytes, ++p, ++q)
        if (*p != *q)
            return *p < *q ? -1 : 1;
    return 0;
}
