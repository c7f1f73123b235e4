/*
 * Runs the dialog help handler over a table of messages and checks, through the calls the machine
 * fixture records, whether it opens help at the case's topic. Each row gives the message, its
 * wParam, a notification code placed in a header passed as lParam, the topic, and whether the
 * dialog is a property page.
 */
#include "localisation/DialogHelp.h"

#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

class DialogHelpTest : public MachineFixture {};

struct HelpCase {
  const char* What;
  unsigned Message;
  uintptr_t WParam;
  int NotifyCode;  // WM_NOTIFY only
  int Topic;
  bool PropertyPage;
  const char* Help;  // command and topic of the help call expected, or null for none
};

// Help is expected for the help message, for a command whose low word is 9 whatever its high word
// holds, and for the -205 notification on a property page only. In the first two, a zero topic
// means no call.
const HelpCase HelpCases[] = {
    {"F1 in the setup dialog", SysWmHelp, 0, 0, 268, false, "0x1|268"},
    {"F1 in the context items", SysWmHelp, 0, 0, 310, false, "0x1|310"},
    {"F1 without a topic", SysWmHelp, 0, 0, 0, false, nullptr},
    {"Help button", SysWmCommand, 9, 0, 268, false, "0x1|268"},
    {"Help by its accelerator (1 in the high word)", SysWmCommand, 1u << 16 | 9, 0, 310, false,
     "0x1|310"},
    {"Help button without a topic", SysWmCommand, 9, 0, 0, false, nullptr},
    {"OK button", SysWmCommand, 1, 0, 268, false, nullptr},
    {"a command whose high word is 9", SysWmCommand, 9u << 16 | 1, 0, 268, false, nullptr},
    {"property page's Help", SysWmNotify, 0, -205, 268, true, "0x1|268"},
    {"Help notification to a dialog", SysWmNotify, 0, -205, 268, false, nullptr},
    {"another notification", SysWmNotify, 0, -202, 268, true, nullptr},
    {"any other message", 0x0110, 9, 0, 268, false, nullptr},
};

TEST_F(DialogHelpTest, MessageButtonAndTopicDecideTheHelpCall) {
  SysWindow dialog = mem::NewWindow();
  for (const HelpCase& c : HelpCases) {
    // Clearing before each case lets the comparison see only that case's calls.
    mem::ClearCalls();
    SysNotifyHeader header = {dialog, 0, (uint32_t)c.NotifyCode};
    // Only a notification carries a pointer to the header; every other message gets zero.
    intptr_t lParam = c.Message == SysWmNotify ? (intptr_t)&header : 0;
    DialogHelp(dialog, c.Message, c.WParam, lParam, c.Topic, c.PropertyPage);
    std::vector<std::string> expected;
    // The help file beside the executable, by its full path.
    if (c.Help) expected.push_back(std::string("WinHelp ") + ExeFolder + "\\ondavo.hlp|" + c.Help);
    EXPECT_EQ(expected, mem::Calls()) << c.What;
  }
}

}  // namespace
