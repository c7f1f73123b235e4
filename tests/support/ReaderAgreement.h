// Whether the translator's check and the program agree on a language file:
// every text the check reports translated must come out of the program's
// Translate exactly so (with or without an error about its line), and every
// text it reports missing or unreachable must find no line at all.
#pragma once

#include <string>
#include <vector>

#include "Catalogue.h"

// Loads bytes as uninstall.lng beside the in-memory machine's executable into
// the global Language (freed again afterwards). Empty when they agree, else
// the first disagreement.
std::string DisagreementWithProgram(const std::string& bytes,
                                    const std::vector<SystemText>& catalogue);
