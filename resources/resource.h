// Resource identifiers of the control module.
#pragma once

// Numbers are unique only within a resource kind: a string and a bitmap share 1, a string and a
// dialog 200.
#define IDS_QUILLON                1
#define IDS_QUILLON_PPG            2
#define IDB_QUILLON                1
#define IDS_QUILLON_PPG_CAPTION    200
#define IDD_PROPPAGE_QUILLON       200
#define IDB_TOOLBAR                202
#define IDC_DRAWINGFILE            207
#define IDD_ABOUTBOX_QUILLON       100
#define IDC_STATIC (-1)
