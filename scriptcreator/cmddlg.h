// The command dialog framework: GetCommand and the dialogs it opens for the
// line being edited.
#pragma once

#include "platform/platform.h"
#include "script/script.h"

// The line the command dialogs read and write while GetCommand runs.
extern SCRIPTLINE* dlgeditline;

// Opens the dialog of the command at list position commid (0 is "<None>") of
// list commtype (CT_VIDEO, CT_AUDIO, CT_COMMAND) over hwndm, modally, on editline.
void GetCommand(WindowHandle hwndm, void* hinst, SCRIPTLINE* editline, int commid, int commtype);
