// Resource identifiers of the markup property sheet.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_MARKER_PROPERTY         109
#define IDD_MARKER_PAGE1            110
#define IDD_MARKER_PAGE2            111
#define IDC_MARKER_TAB              477

#define IDC_MARKER_CONTENT          1012
#define IDC_MARKER_TITLE            1013
#define IDC_MARKER_AUTHOR           1014

#define IDC_MARKER_TRANSPARENT      1015
#define IDC_MARKER_FONT             1016
#define IDC_MARKER_TEXTHEIGHT       1017
#define IDC_MARKER_TYPE             1018
#define IDC_MARKER_BACKCOLOR        1019
#define IDC_MARKER_TEXTCOLOR        1020
#define IDC_MARKER_LINECOLOR        1021
#define IDC_MARKER_KEEPGLOBAL       1045

// Tab texts and the names of the marker types.
#define IDS_MARKER_TAB_CONTENT      213
#define IDS_MARKER_TAB_SETTING      214
#define IDS_MARKER_TYPE_PROMPT      215
#define IDS_MARKER_TYPE_NOTICE      216
#define IDS_MARKER_TYPE_QUESTION    217
#define IDS_MARKER_TYPE_ERROR       218

// The icons of the marker types; a markup keeps its type as one of these ids.
#define IDB_MARKER_PROMPT           224
#define IDB_MARKER_NOTICE           231
#define IDB_MARKER_QUESTION         232
#define IDB_MARKER_ERROR            233
