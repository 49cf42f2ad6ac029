#pragma once
// What must hold of a table loaded from a file and of its scan buffer,
// shared by the table targets.
#include "fuzz/ScratchFile.h"
#include "waveform/WorkSplit.h"

#include <cstddef>

namespace fuzz {

// Loads the scratch file as a table and checks it, converts it as Play does
// (`channels` on board range `range`, every column on that range, the
// player's padding) and checks the codes or the failure. A table of more
// than a few hundred rows is checked at its ends and where the halves of the
// two-thread work meet. The file is loaded and converted again with the work
// cut in halves and pieces by `split`, which must give the same lines and
// codes or the same failure, and streamed into codes `pieceBytes` at a time,
// which must give the same codes and summary, or nothing; nothing where the
// load or the conversion fails.
void CheckTableFile(const ScratchFile& file, std::size_t channels, int range,
                    std::size_t pieceBytes, const waveform::WorkSplit& split = {});

} // namespace fuzz
