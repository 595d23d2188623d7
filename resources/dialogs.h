// Resource identifiers of the measure, password and rotate dialogs.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The type of a dialog's initial control data (list and combo box items).
#define RT_DIALOG_INIT_DATA         240
// Record command of the initial data: add a string to a combo box.
#define DIALOG_INIT_CB_ADDSTRING    0x0403

#define IDD_MEASURE_DIALOG          108
#define IDC_MEASURE_START_X         1063
#define IDC_MEASURE_START_Y         1064
#define IDC_MEASURE_START_Z         1065
#define IDC_MEASURE_END_X           1066
#define IDC_MEASURE_END_Y           1067
#define IDC_MEASURE_END_Z           1068
#define IDC_MEASURE_DISTANCE        1069
#define IDC_MEASURE_UNIT            1111

#define IDD_PASSWORD_DIALOG         242
#define IDC_PASSWORD_DWGNAME        212
#define IDC_PASSWORD_EDIT           214

#define IDD_ROTATE_DIALOG           217
#define IDC_ROTATE_ANGLE            208
