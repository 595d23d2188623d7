// Resource identifiers of the print settings dialog, its two pages and the print preview frame.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_PRINT_SETTING           106
#define IDD_PRINT_SCALE             105
#define IDD_PEN_WIDTH               104
// The preview frame's menu.
#define IDR_PRINT_PREVIEW           203

#define IDS_PLOTTED_MM              201
#define IDS_PLOTTED_INCHES          202

// Template 106.
#define IDC_PRINT_TAB               477
#define IDC_PRINT_SETUP             1052
#define IDC_PRINT_PREVIEW           1061

// Template 105.
#define IDC_PRINT_CURRENT_VIEW      1053
#define IDC_PRINT_EXTENTS           1054
#define IDC_PRINT_WINDOW            1055
#define IDC_PRINT_FROM_X            1056
#define IDC_PRINT_FROM_Y            1057
#define IDC_PRINT_TO_X              1058
#define IDC_PRINT_TO_Y              1059
#define IDC_SELECT_PRINT_AREA       1060
#define IDC_SCALE_TO_FIT            1008
#define IDC_SCALE_INCHES            1080
#define IDC_SCALE_MM                1081
#define IDC_PLOTTED_LABEL           1082
#define IDC_PLOTTED                 1006
#define IDC_DRAWING_UNITS           1007
#define IDC_BLACK_AND_WHITE         1030
#define IDC_PRINT_MARKUP            1041

// Template 104.
#define IDC_PEN_LIST                201
#define IDC_PEN_WIDTH               202
#define IDC_PEN_SWATCH              203
#define IDC_PEN_MODIFY              204
#define IDC_PEN_USE_DEFAULT         205
