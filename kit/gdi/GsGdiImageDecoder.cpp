/*
 * Turns an encoded image held in memory into 32-bit pixels. The entry point at the end checks the
 * input, then has WIC decode the first frame under a COM scope. If any WIC step fails, the same
 * bytes go to the BMP decoder, whose result is returned.
 */
#include "kit/gdi/GsGdiImageDecoder.h"
#include <windows.h>
#include <wincodec.h>

namespace {
// 2^26 pixels take 2^28 bytes at four bytes each, so the buffer size passed to CopyPixels fits a
// UINT.
constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

// Owns one COM interface pointer.
template <class T>
class ComRef {
public:
  ComRef() = default;
  ~ComRef() { if (m_p) m_p->Release(); }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  // Doesn't release a pointer already held, so pass it only from an empty reference.
  T** out() { return &m_p; }
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }

private:
  T* m_p = nullptr;
};

// Keeps COM initialised on this thread for one decode (balanced only when this call initialised it).
class ComScope {
public:
  ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() { if (SUCCEEDED(m_hr)) CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

private:
  // S_FALSE (already initialised) also counts as success and needs its CoUninitialize; a failure
  // such as RPC_E_CHANGED_MODE must not be balanced.
  HRESULT m_hr;
};

bool decode(const uint8_t* data, size_t size, OdGsDecodedImage& out) {
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return false;
  ComRef<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))))
    return false;
  ComRef<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.out()))) return false;
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.out()))) return false;
  UINT w = 0, h = 0;
  if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) return false;
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  std::vector<uint32_t> pixels(size_t(w) * h);
  // The output is written only after this succeeds, so a failed attempt leaves it untouched for
  // the fallback.
  if (FAILED(converter->CopyPixels(nullptr, w * 4, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data())))) return false;
  out.width = long(w);
  out.height = long(h);
  out.pixels.swap(pixels);  // BGRA bytes read as 0xAARRGGBB
  return true;
}
}  // namespace

bool odgsDecodeImageWic(const uint8_t* data, size_t size, OdGsDecodedImage& out) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return false;
  {
    // Outlives the interface pointers, which are released when decode returns.
    ComScope com;
    if (decode(data, size, out)) return true;
  }
  return odgsDecodeBmp(data, size, out);
}
