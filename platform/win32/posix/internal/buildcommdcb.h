// BuildCommDCBA's work: fills a DCB from a mode string ("baud=9600 parity=N
// data=8 stop=1", or "9600,n,8,1"); on failure sets the last error and leaves
// the DCB as it was.
#pragma once

#include "win32.h"

BOOL BuildDcb(LPCSTR mode, DCB* dcb);
