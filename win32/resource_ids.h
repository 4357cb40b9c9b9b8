// Every resource and control id of the Windows program, shared by the .rc
// files and the code. Prefixes: IDD_ dialog, IDI_ icon, IDR_ raw data,
// IDT_ static text, IDC_ combo box, IDB_ push button. String ids are the
// text ids of app/text_rows.def.
#pragma once

#define IDD_MAIN 100
#define IDD_CONFIG 101

#define IDI_APP 100

#define IDR_LOADER 900
#define IDR_DIGITS 901
#define IDR_MBR 902

// Dialog 100, the main window.
#define IDT_MAIN_LINK 200
#define IDC_MAIN_DISKS 201
#define IDB_MAIN_REFRESH 202
#define IDB_MAIN_CONFIG 203
#define IDB_MAIN_REBUILD 204
#define IDB_MAIN_EXIT 205
