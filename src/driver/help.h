// The help screens.
#pragma once

namespace torvanel {

class Console;

// Prints the four help screens with a page pause between each two.
void help(Console& console);

}  // namespace torvanel
