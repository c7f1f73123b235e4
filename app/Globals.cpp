// The process-wide objects, defined in one place so that they are built in
// this order before the entry function runs and destroyed in reverse after it.
#include "localisation/ExtResource.h"
#include "localisation/LanguageResources.h"
#include "platform/File.h"
#include "platform/Helpers.h"

LeadBytes LeadByteTable;
static const LeadBytes* const LeadBytesFilled = InitLeadByteTable(&LeadByteTable);
ErrorState Errors;
ExtResource LanguageLibrary;
LanguageResources Language;
