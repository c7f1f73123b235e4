// The application's registration for every archive type it can open, chosen
// or not, so that the user may pick it later in "Open with" and in the
// system's default-programs settings: each extension's OpenWithProgids, the
// Applications key, the capabilities and their entry in the machine's list
// of registered applications. Whatever the user chose there (UserChoice) is
// the user's: nothing here reads, writes or deletes it.
#pragma once

// Writes the whole registration; the caller then tells the shell.
void RegisterApplication();
// Deletes what RegisterApplication wrote, and the keys it made once they
// hold nothing. True when none of its values is left.
bool UnregisterApplication();
// The extension's part of it: the application's value under its
// OpenWithProgids, and that key when the set-up made it and it is then
// empty. True when the value is gone.
bool UnregisterOpenWith(const char* extension, const char* className);
