#include "setup/HomePage.h"

#include "localisation/ExtResource.h"
#include "platform/Text.h"

const char* HomePageAddress() {
  const char* address = LoadText(StrHomePage);
  return BeginsWithNoCase(address, "http://") || BeginsWithNoCase(address, "https://") ? address
                                                                                       : nullptr;
}
