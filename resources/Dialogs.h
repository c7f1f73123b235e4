/* Control identifiers of the dialog templates, for the resource scripts and
   the code alike. */
#ifndef ODA_DIALOGS_H
#define ODA_DIALOGS_H

/* SETUPDLG: a box for each archive type, in the order of the types' table,
   then the boxes of the other choices. */
#define IDC_TYPE_ODA 5101
#define IDC_TYPE_ZIP 5102
#define IDC_TYPE_CAB 5103
#define IDC_TYPE_ARJ 5104
#define IDC_TYPE_LZH 5105
#define IDC_TYPE_ACE 5106
#define IDC_TYPE_TAR 5107
#define IDC_TYPE_GZIP 5108
#define IDC_TYPE_UUE 5109
#define IDC_TYPE_BZ2 5110
#define IDC_TYPE_JAR 5111
#define IDC_TYPE_ISO 5112
#define IDC_DESKTOP 5113
#define IDC_START_MENU 5114
#define IDC_PROGRAM_GROUP 5115
#define IDC_SHELL_INTEGRATION 5116
#define IDC_CASCADED_MENUS 5117
#define IDC_MENU_ICONS 5118
#define IDC_SELECT_ALL 5119
#define IDC_DESCRIPTION 5120
#define IDC_CONTEXT_ITEMS 5121
#define IDC_HELP_BUTTON 9

#define IDC_DONE_FOLDER 5101
#define IDC_DONE_RUN 5102
#define IDC_DONE_HELP 5103
#define IDC_DONE_LICENSE 5104
#define IDC_DONE_PRICES 5105
#define IDC_DONE_HOMEPAGE 5106
#define IDC_DONE_THANKS 5107
#define IDC_DONE_NOTE 5108
#define IDC_DONE_WEB_NOTE 5109

#endif
