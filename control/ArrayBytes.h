// Turning the arrays that scripts and other clients pass into a drawing's bytes.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <vector>

// Elements of a foreign collection counted at most: an enumerator that never ends must not hang the caller.
const size_t kMaxEnumeratedElements = size_t(32) << 20;

// Bytes of a script object's elements, enumerated through its _NewEnum property: each 4-byte integer gives its
// low 8 bits; the first element of another type ends the copy. E_FAIL when the object has no enumerator, DISP_E_OVERFLOW
// when it holds more than kMaxEnumeratedElements.
HRESULT EnumDispatchArrayToBytes(IDispatch* pObject, std::vector<BYTE>& bytes);

// TRUE when all n bytes from p are committed memory that may be read (no guard or no-access pages).
BOOL IsReadableMemory(const void* p, size_t n);

// Bytes of a by-reference one-dimensional array of variants, each element converted to an unsigned byte.
// E_INVALIDARG for any other shape; the conversion's error when an element is no byte. The array is left as it was.
HRESULT SafeArrayToBytes(const VARIANT& vData, std::vector<BYTE>& bytes);

// Bytes of an array of bytes (VT_UI1 or VT_I1 elements, directly or by reference), at most nSize of them.
// E_INVALIDARG when vData holds no such array.
HRESULT ByteArrayToBytes(const VARIANT& vData, ULONGLONG nSize, std::vector<BYTE>& bytes);
