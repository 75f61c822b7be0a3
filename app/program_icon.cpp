// The program's icon, linked into the program as its MAINICON resource is on
// Windows: the picture that packaging/ installs for the desktop menu.
#include <cstddef>
#include <cstdint>

#include "forms.h"

extern const std::uint8_t ProgramIconPng[];
extern const std::size_t ProgramIconPngSize;

namespace {
const TProgramIcon ProgramIcon(ProgramIconPng, ProgramIconPngSize);
}  // namespace
