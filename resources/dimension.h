// Resource identifiers of the dimension properties dialog.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_DIM_PROPERTIES          113
#define IDC_DIM_TAB                 1000
#define IDD_DIM_PROPERTY            112
#define IDC_DIM_TEXT                1113
#define IDC_DIM_TEXT_HEIGHT         1114
#define IDC_DIM_FONT                1016
#define IDC_DIM_ARROW_SIZE          1116
#define IDC_DIM_EXTENSION           1117
#define IDC_DIM_KEEP_GLOBAL         1118
#define IDS_DIM_GEOMETRY            219
