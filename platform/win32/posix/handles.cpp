// CloseHandle for every kind of handle of the layer.
#include "handles.h"
#include "errors.h"

BOOL CloseHandle(HANDLE object) { return win32handles::Remove(object) ? TRUE : FailWith(ERROR_INVALID_HANDLE); }
