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

#define IDD_HOTKEY 102
#define IDD_HIDDEN 103

// Dialog 101, the configuration dialog. IDE_ edit, IDK_ check box,
// IDO_ radio button, IDP_ the preview.
#define IDT_CFG_VERSION 888
#define IDB_CFG_READ 1000
#define IDB_CFG_WRITE 1001
#define IDB_CFG_LOAD 1002
#define IDB_CFG_SAVE 1003
#define IDP_CFG_PREVIEW 2000
#define IDT_CFG_SELECTED 2001
#define IDB_CFG_ADD 2002
#define IDB_CFG_DELETE 2003
#define IDE_CFG_MENU_X 2004
#define IDT_CFG_Y_RANGE 2005
#define IDE_CFG_MENU_Y 2006
#define IDK_CFG_AUTO_BOOT 2007
#define IDE_CFG_TIMEOUT 2008
#define IDC_CFG_AUTO_SELECT 2009
#define IDE_CFG_DEFAULT_OS 2010
#define IDE_CFG_AUX_LBA 2011
#define IDK_CFG_HIDE_MENU 2012
#define IDK_CFG_HOTKEY_ONLY 2013
#define IDB_CFG_DEFAULT_1 2014
#define IDB_CFG_DEFAULT_2 2015
#define IDB_CFG_OWN_PICTURE 2016
#define IDO_CFG_FROM_PBR 2017
#define IDO_CFG_FROM_FILE 2018
#define IDO_CFG_FROM_LBA 2019
#define IDE_CFG_FILE_NAME 2020
#define IDE_CFG_LBA 2021
#define IDE_CFG_SECTORS 2022
#define IDC_CFG_PARTITION 2023
#define IDC_CFG_BOOT_TYPE 2024
#define IDK_CFG_ACTIVATE 2025
#define IDK_CFG_HIDE 2026
#define IDB_CFG_HIDE_SELECT 2027
#define IDE_CFG_HOTKEY_NAME 2028
#define IDB_CFG_HOTKEY_SELECT 2029
#define IDB_CFG_ITEM_PICTURE 2030
#define IDE_CFG_ITEM_TEXT 2031
#define IDC_CFG_ITEM_COLOUR 2032
#define IDB_CFG_GENERATE 2033
#define IDO_CFG_BLINK 2034
#define IDO_CFG_NO_HIGHLIGHT 2038
#define IDC_CFG_HIGHLIGHT_BACK 2039
#define IDC_CFG_HIGHLIGHT_FORE 2040
#define IDK_CFG_SWAP 2041
#define IDT_CFG_DISK_ORDER 2042

// Dialog 102, the hotkey dialog.
#define IDH_HOTKEY_KEY 1000
#define IDE_HOTKEY_HEX 1001

// Dialog 103, the hidden-partition dialog.
#define IDL_HIDDEN_LIST 1000
