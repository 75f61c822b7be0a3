// Received bytes as the receive pane shows them.
#pragma once

#include <string>

// A NUL is dropped (the pane's text would end there), and every line break,
// CR LF, a lone CR or a lone LF, becomes CR LF. S is taken on its own, whatever
// the pane's text ends with, so a CR ending S is a break of its own.
std::string ShownText(const std::string& S);
