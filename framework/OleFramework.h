// The OLE control base in one include: control module, factories, registration, dispatch
// maps, property exchange, connection points, the control and the property page.
#pragma once

#include "framework/OleConnectionPoint.h"
#include "framework/OleControl.h"
#include "framework/OleControlModule.h"
#include "framework/OleDispatch.h"
#include "framework/OleFactory.h"
#include "framework/OlePropExchange.h"
#include "framework/OlePropertyPage.h"
#include "framework/OleRegistry.h"
