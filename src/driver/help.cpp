// The four help screens, shown when the command line is too short. The drawings keep their
// trailing spaces: they are part of the picture.
#include "driver/help.h"

#include <string_view>

#include "io/console.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

// Holds the usage text as constants and prints them in order, with a key pause between screens.
// The third screen is split in two so that the default threshold can be printed from its constant
// between the halves. Adjacent literals join without a separator, so each row brings its own
// leading newline. A backslash in the drawing takes two characters here and one on the screen, so
// rows that look shifted in the source line up when printed. The example has the seven words that
// dispatch in run.cpp demands for case 1, and 12 to 15 is inclusive: four walls.
constexpr std::string_view kScreen1 =
    "\nUsage: torvanel mapfile.map case arg1 arg2..."
    "\n\ncase 0 : dump wall details of sector arg1"
    "\n\ncase 1: fix the sector within a sector screwup. arg1 is the triangular"
    "\n        sector and arg2 is the square sector owning walls that it shouldn't."
    "\n        arg3 and arg4 specifiy the range of walls to move."
    "\n                                              |\\                /\\      "
    "\n    Here sector 4 has 3 walls when it should  |  \\      /\\    /    \\    "
    "\n      have 7, the inner four walls having     |4   \\  /    \\/        \\  "
    "\n      been assigned to the square sector 5.   |      \\  5    \\         \\"
    "\n      The next wall field of the inner walls  |  ---   \\    /          /"
    "\n      of 8 refer to sector 5 and should be 4. |  |8|     \\/          /  "
    "\n      TORVANEL will move the walls from sect 5|  ---               /    "
    "\n      to sector 4.                            |                  /      "
    "\n   eg: TORVANEL map.map 1 4 5 12 15           -----------------/        "
    "\n             (assuming walls 12 to 15 are the outer walls around"
    "\n              sector 8 that should belong to sector 4)";

// This drawing has no backslashes, so its columns stand in the source as they do on the screen.
constexpr std::string_view kScreen2 =
    "\n  As a general note, I have noticed that any  ------------------"
    "\n    O shaped sectors with a divider will cause|   :            |"
    "\n    Build to crash after greivous HOMs.  The  |   :            |"
    "\n    way to get rid of this is to remove them  |   ---------    |"
    "\n    in the original wad.  Here the wall       | 1 |       |    |"
    "\n    section to remove is the one in drawn in  |   |   2   |    |"
    "\n    colons (:).                               |   |       |    |"
    "\n                                              |   ---------    |"
    "\n  Also, it appears that you have to load a map|                |"
    "\n    in 2D mode and save it, exit BUILD and    |                |"
    "\n    then load it again to stop BUILD crashing ------------------"
    "\n    on some maps, this happens with output straight from"
    "\n    WAD2MAP and also after TORVANEL has touched it, I dunno."
    "\n\n  As a last resort I have sometimes chopped sectors out with DCK"
    "\n    to simplify the map.  Sometimes if there is a lone wall belonging"
    "\n    to the wrong sector it can be deleted with BUILD.";

// Ends in a space and no newline because the number is printed straight after it. The arg2
// described for case 8 is read by threshold() in run.cpp only when the command line has exactly
// five words, program and map included; otherwise the default applies.
constexpr std::string_view kScreen3Head =
    "\n\ncase 2: change sprite arg1's sector to arg2"
    "\n\ncase 3: display sprites with tile arg1"
    "\n\ncase 4: change all sprites with tile arg1 to tile arg2"
    "\n\ncase 5: delete all sprites with tile arg1"
    "\n\ncase 6: fix door sectors 20 and 21 by"
    "\n              1/ making door tracks Orient with the floor"
    "\n              2/ sticking a door sound effect sprite in it"
    "\n          and give elevators 16, 17, 18 and 19 sound"
    "\n\ncase 7: update list of wall and floor textures (TORVANEL.WFT) from this map"
    "\n\ncase 8: paste new floors and walls over tile 0 randomly using TORVANEL.WFT"
    "\n              arg1 is random number seed; arg2 is optional defn of a small"
    "\n              sectors sum of side lengths (see case 9), small sectors"
    "\n              get surrounding tiles instead of new ones.  Doors and Elevators"
    "\n              are left with tile 0 -- default sum of sides ";

// Follows the default threshold of case 8.
constexpr std::string_view kScreen3Tail =
    "\n              if arg1 is zero randomized by current time";

// Kept apart from the third screen so that a pause can come before it.
constexpr std::string_view kScreen4 =
    "\n\ncase 9: print sum of side lengths for all sectors (for determining"
    "\n              what is a small sector)";

}  // namespace

// Relies on pause() to start its prompt on a new line, since no screen ends with a newline, and on
// the leading newline of each screen to move off the prompt again. The caller, run(), then returns
// 1 without loading a map.
void help(Console& console) {
  console.print(kScreen1);
  pause(console);
  console.print(kScreen2);
  pause(console);
  console.print(kScreen3Head);
  // The same constant is the fallback in threshold(), so the help follows any change to it. The
  // cast makes the argument match %ld whatever integer type the constant has.
  console.printf("%ld", static_cast<long>(kDefaultThreshold));
  console.print(kScreen3Tail);
  pause(console);
  console.print(kScreen4);
}

}  // namespace torvanel
