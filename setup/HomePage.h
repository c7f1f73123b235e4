// The application's home page address, as the completion dialog opens it and
// the list of installed software shows it.
#pragma once

// String 5112 when it is an http:// or https:// address; null otherwise: a
// translation could name a program or a document instead.
const char* HomePageAddress();
