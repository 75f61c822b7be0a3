// GetLastError and SetLastError: the calling thread's last error code.
#include "errors.h"

DWORD GetLastError() { return ThreadLastError(); }

void SetLastError(DWORD code) { SetThreadLastError(code); }
