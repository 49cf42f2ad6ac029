#pragma once
// What must hold of a table loaded from a file and of its scan buffer,
// shared by the table targets.
#include "fuzz/ScratchFile.h"

#include <cstddef>

namespace fuzz {

// Loads the scratch file as a table and checks it; unless convert is false,
// converts it as Play does (`channels` on board range `range`, every column
// on that range, the player's padding) and checks the codes or the failure.
// A table of more than a few hundred rows is checked at its ends and where
// the halves of the two-thread work meet. A converted file is also streamed
// into codes `pieceBytes` at a time, which must give the same codes and
// summary, or nothing; nothing where the load or the conversion fails.
void CheckTableFile(const ScratchFile& file, std::size_t channels, int range, bool convert,
                    std::size_t pieceBytes);

} // namespace fuzz
