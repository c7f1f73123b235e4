// A backup under the user's own key names a class and a template that the
// user may have written, and the class's commands are read from the
// registry: whatever they hold, the checks must stay within their buffers,
// never trust a class whose verb runs the opened file or a variable's
// program, and never give back a template that does not begin on a local
// drive or in the templates folder.
//
// Input: lines of the class name, a verb, its command and a template path.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/Helpers.h"
#include "platform/memory/MemoryMachine.h"
#include "setup/RestoreChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (size_t i = 0; i < size && part < parts.size(); ++i) {
    if (data[i] == '\n')
      ++part;
    else if (data[i])
      parts[part] += (char)data[i];
  }
  const std::string& name = parts[0];
  const std::string& command = parts[2];
  mem::Reset();
  if (!name.empty() && name.size() < 200 && parts[1].size() < 200) {
    mem::PutString(SYS_HKEY_CLASSES_ROOT, name, "", "a class");
    std::string key = "Software\\Classes\\" + name;
    mem::PutString(SYS_HKEY_LOCAL_MACHINE, key, "", "a class");
    if (!parts[1].empty())
      mem::PutString(SYS_HKEY_LOCAL_MACHINE, key + "\\shell\\" + parts[1] + "\\command", "", command);
  }
  if (UserBackupClassTrusted(name.c_str()) && !parts[1].empty() &&
      parts[1].find('\\') == std::string::npos) {
    size_t start = command.find_first_not_of(" \t");
    if (start != std::string::npos && command[start + (command[start] == '"')] == '%')
      __builtin_trap();
  }
  const std::string& path = parts[3];
  if (RestorableTemplate(path.c_str()) && !path.empty() && path[0] != '*') {
    if (path[0] == '\\' || path[0] == '/') __builtin_trap();
    if (path.find(':', path.size() > 1 && path[1] == ':' ? 2 : 0) != std::string::npos)
      __builtin_trap();
  }
  return 0;
}
