#pragma once
// What the file label and the empty plot say while a table loads: the name,
// the bytes read of the file's size, the rows found, and how far the load is
// (reading the bytes and cutting them into rows count half each). Plain C++.
#include "waveform/LoadProgress.h"

#include <cstdint>
#include <string>
#include <string_view>

// "wave.tsv - 640 MB of 1.18 GB read (27%)", "wave.tsv - 1.18 GB read,
// 4,200,000 rows (71%)"; without a size: "wave.tsv - 40.0 MB read, 300,000 rows".
std::string LoadProgressText(std::string_view name, const waveform::LoadFigures& figures);

// "512 bytes", "12.3 kB", "640 MB", "1.18 GB": three figures, decimal units.
std::string ByteSize(std::uint64_t bytes);
