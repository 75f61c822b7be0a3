// The Windows prefix that the layer reads (Wine's layout, never written):
// $WINEPREFIX (trailing slashes dropped), else $HOME/.wine; dosdevices/ holds
// lower-case links for drives ("c:") and ports ("com1"). A missing prefix is
// simply empty.
#pragma once

#include <optional>
#include <string>

namespace win32prefix {

std::string PrefixDir();

// Target of dosdevices/<name> (name case-folded), made absolute
// against the dosdevices folder; nothing when no such link exists.
std::optional<std::string> DosDeviceTarget(const std::string& dosName);

// Host device of COMn (1..): the prefix's comN link; when the prefix holds no
// comN link at all, the host's present serial devices in order (real UARTs
// /dev/ttyS*, then /dev/ttyUSB*, /dev/ttyACM*, numerically).
std::optional<std::string> ComPortDevice(int n);

}  // namespace win32prefix
