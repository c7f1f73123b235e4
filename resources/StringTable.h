/* English texts of the string table. Shared by the resource script and the
   in-memory platform of the host tests, so both hold the same strings. */
#ifndef ODA_STRING_TABLE_H
#define ODA_STRING_TABLE_H

#define ODA_STR_5101 "Ondavo archiver"
#define ODA_STR_5102 "Ondavo help"
#define ODA_STR_5103 "Console ODA manual"
#define ODA_STR_5104 "Uninstall Ondavo"
#define ODA_STR_5105 "Uninstall completed"
#define ODA_STR_5106 "You should delete %s manually"
#define ODA_STR_5107 "Continue with uninstall Ondavo"
#define ODA_STR_5108 "Cannot open list file %s"
#define ODA_STR_5109 "Ondavo archive"
#define ODA_STR_5110 "Ondavo ZIP archive"
#define ODA_STR_5111 "ODA recovery volume"
#define ODA_STR_5112 "https://www.ondavo.com/"
#define ODA_STR_5115 "Opens, creates and extracts archives"

#endif
