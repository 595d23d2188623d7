// The GDI display device ("WinGDI.txv"): draws the views into a window ("WindowHWND") or any device
// context ("WindowHDC"), through a memory bitmap when "DoubleBufferEnabled" is set.
#pragma once
#include "kit/gs/GsDevice.h"
#include <cstdint>
#include <memory>

class OdGsGdiTarget;

// The back buffer of a frame as an overlay sees it: top-down rows of 0x00RRGGBB pixels, and the memory device
// context (an HDC) its bitmap is selected into.
struct OdGsGdiBackBuffer {
  void* dc = nullptr;
  uint32_t* bits = nullptr;
  long width = 0, height = 0;
};

// What a host draws over each frame in the back buffer, after the views and before the buffer is copied to the
// window, so that the overlay reaches the window with the frame in the same copy.
class OdGsGdiOverlay {
public:
  virtual ~OdGsGdiOverlay() = default;
  virtual void drawOverlay(const OdGsGdiBackBuffer& buffer) = 0;
};

class OdGsGdiDevice : public OdGsDevice {
public:
  OdGsGdiDevice();
  ~OdGsGdiDevice() override;
  const char* isA() const override { return "OdGsGdiDevice"; }
  void update(OdGsDCRect* updatedRect = nullptr) override;
  // The overlay of the frames that go through the back buffer from now on; null for none. Not owned.
  void setOverlay(OdGsGdiOverlay* overlay) { m_overlay = overlay; }

protected:
  OdGsRenderTarget* beginUpdate() override;
  void endUpdate() override;

private:
  std::unique_ptr<OdGsGdiTarget> m_target;
  void* m_windowDc = nullptr;  // obtained from the window for one update
  OdGsGdiOverlay* m_overlay = nullptr;
};

// Registers "WinGDI.txv" in the kit's module registry (call once at start-up).
void odgsRegisterWinGdiModule();
