// Resource identifiers of the layer dialog.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_SET_LAYERS              102
#define IDC_LAYER_LIST              14042
// Two 16x16 state images: 0 a layer that is on, 1 one that is off; magenta is transparent.
#define IDB_LAYER_STATES            216
