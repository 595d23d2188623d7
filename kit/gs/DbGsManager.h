// Sets up a device's views for a layout: model space (one view from the active viewport record) or a
// paper-space layout (its paper view, then one clipped view per viewport onto model space).
#pragma once
#include "kit/gs/GsDevice.h"

class OdDbGsManager {
public:
  // The database's active layout on the device; returns the layout device (the same device with its
  // views replaced), null when the context has no database.
  static OdGsDevicePtr setupActiveLayoutViews(OdGsDevice* device, OdGiContextForDbDatabase* ctx);
  static OdGsDevicePtr setupLayoutViews(OdDbObjectId layoutId, OdGsDevice* device, OdGiContextForDbDatabase* ctx);
};
