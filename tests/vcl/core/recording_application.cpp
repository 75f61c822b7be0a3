// The recording backend's application: no event loop, Terminate only noted.
#include "forms.h"

void TApplication::Initialize() {}

void TApplication::Terminate() { FTerminated = true; }
