// Resource identifiers, one header for all of them.
#pragma once

// The program's version (its version resource, the first line of a log),
// generated from the file VERSION.
#include "SetupVersion.h"

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_PROGRESS 101
#define IDD_HELP 102
#define IDD_WINSOCK2 131

// Strings
#define IDS_ABOUTBOX 101

// Icons and cursors
#define IDI_MAINICON 128
#define IDI_WINSOCKWARN 132
#define IDC_LINKHAND 133

// System-menu command of the help dialog
#define IDM_ABOUTBOX 0x0010

// Controls. Each picture and text of a dialog has an identifier of its own
// (none shares -1), so a test or an accessibility tool can tell them apart;
// -1 stays only on the progress text, which the installation stages address
// by that number.
#define IDC_PROGRESS_TEXT (-1)
// help dialog, 1001-1009
#define IDC_HELPHEADING 1001
#define IDC_HELPTEXT 1002
#define IDC_HELPICON 1004
// Winsock 2 dialog, 1003 and 1010-1019
#define IDC_WINSOCK_LINK 1003
#define IDC_WINSOCK_ICON 1010
#define IDC_WINSOCK_TEXT 1011
#define IDC_WINSOCK_CONTINUE 1012
// About box, 1020-1029
#define IDC_ABOUT_ICON 1020
#define IDC_ABOUT_NAME 1021
#define IDC_ABOUT_COPYRIGHT 1022
