// A dialog's scale entry comes from the language file: whatever it says, the
// percentages must stay positive and bounded, and placing a dialog and its
// controls by them must stay within the integers.
//
// Input: the scale entry's text.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "localisation/DialogGeometry.h"

namespace {

// Rectangles as the window manager gives them for the program's dialogs and
// for large ones on large screens.
const DialogRect Windows[] = {{100, 100, 500, 400}, {-32000, -32000, -31000, -31500},
                              {0, 0, 32767, 32767}};
const DialogRect Clients[] = {{0, 0, 394, 275}, {0, 0, 994, 475}, {0, 0, 32760, 32740}};
const DialogRect Children[] = {{110, 130, 210, 150}, {-32000, -31900, -31990, -31890},
                               {0, 0, 32767, 32767}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The entry is read from a 512-byte buffer, terminated.
  std::string text((const char*)data, size < 511 ? size : 511);
  text = text.substr(0, text.find('\0'));
  DialogScale scale = ParseDialogScale(text.c_str());
  if (scale.Horizontal <= 0 || scale.Vertical <= 0) __builtin_trap();
  if (scale.Scaled != (scale.Horizontal != 100 || scale.Vertical != 100)) __builtin_trap();
  for (int i = 0; i < 3; ++i) {
    DialogFrame frame = FrameOf(Windows[i], Clients[i]);
    int32_t width = 0, height = 0;
    ScaledDialogSize(Clients[i], frame, scale, &width, &height);
    ScaledChildPlace(Children[i], Windows[i], frame, scale, nullptr);
    ScaledChildPlace(Children[i], Windows[i], frame, scale, &Children[i]);
  }
  return 0;
}
