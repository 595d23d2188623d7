// Resource identifiers of the download wait dialog.
#pragma once

#define IDD_DOWNLOAD_WAIT          103
#define IDC_DOWNLOAD_TITLE         209
#define IDC_DOWNLOAD_STATUS        210
#define IDC_DOWNLOAD_PROGRESS      1003
#define IDC_DOWNLOAD_TEXT          1004
