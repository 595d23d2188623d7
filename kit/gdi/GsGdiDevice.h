// The GDI display device ("WinGDI.txv"): draws the views into a window ("WindowHWND") or any device
// context ("WindowHDC"), through a memory bitmap when "DoubleBufferEnabled" is set.
#pragma once
#include "kit/gs/GsDevice.h"
#include <memory>

class OdGsGdiTarget;

class OdGsGdiDevice : public OdGsDevice {
public:
  OdGsGdiDevice();
  ~OdGsGdiDevice() override;
  const char* isA() const override { return "OdGsGdiDevice"; }
  void update(OdGsDCRect* updatedRect = nullptr) override;

protected:
  OdGsRenderTarget* beginUpdate() override;
  void endUpdate() override;

private:
  std::unique_ptr<OdGsGdiTarget> m_target;
  void* m_windowDc = nullptr;  // obtained from the window for one update
};

// Registers "WinGDI.txv" in the kit's module registry (call once at start-up).
void odgsRegisterWinGdiModule();
