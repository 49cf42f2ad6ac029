// Each column's name comes from the recording's name row and its unit from
// the units row or a unit word under the name, in comma, semicolon and tab
// files, whether the header lines are read or left out.
#include "waveform/ColumnHeadings.h"
#include "RealRecordings.h"
#include "waveform/Table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct HeadingCase {
    const char* name;
    std::size_t headerLines; // the lines the hint leaves out
    std::vector<std::string> headings;
};

const HeadingCase kCases[] = {
    {"picoscope6_export_2ch_units_row.txt", 3, {"Frequenz (ms)", "Kanal A (V)", "Kanal B (V)"}},
    {"agilent_mso7034a_csv_2ch.csv", 2, {"x-axis (second)", "1 (Volt)", "2 (Volt)"}},
    {"rigol_ds1102e_csv_ch1.csv", 2, {"X (Second)", "CH1 (Volt)", ""}},
    {"audio_recording_quoted_header.csv", 1, {"Time (ms)", "Recording (a.u.)"}},
    {"excel_de_semicolon_decimal_comma.csv", 1, {"x", "y", "sy", "sxr"}},
    {"ltspice_tran_step_vout.txt", 2, {"time", "V(out)"}},
    {"labview_lvm_decimal_comma.lvm",
     23,
     {"X_Value", "Excitation (Trigger)", "Response (Trigger)", "Comment"}},
};

TEST(ColumnHeadings, NamesFromTheNameRowUnitsFromTheUnitsRow) {
    for (const HeadingCase& c : kCases) {
        const std::filesystem::path path = realfiles::RealDir() / c.name;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not here";
        for (const std::size_t skip : {std::size_t{0}, c.headerLines}) {
            SCOPED_TRACE(std::string(c.name) + " skipping " + std::to_string(skip));
            waveform::ReadChoice choice;
            choice.skipLines = skip;
            const auto loaded = waveform::LoadTable(path.string(), {}, choice);
            std::vector<std::string> texts;
            for (const auto& h :
                 waveform::ColumnHeadings(loaded.table->fileText(), c.headings.size()))
                texts.push_back(waveform::HeadingText(h));
            EXPECT_EQ(texts, c.headings);
        }
    }
}

TEST(ColumnHeadings, AOneCellLineNamesNoColumnOfAWiderTable) {
    const auto loaded = waveform::LoadTableText("Run 1 of 2\nt\tout\n(s)\t[mV]\n0\t1\n1\t2\n", "t");
    std::vector<std::string> texts;
    for (const auto& h : waveform::ColumnHeadings(loaded.table->fileText(), 2))
        texts.push_back(waveform::HeadingText(h));
    EXPECT_EQ(texts, (std::vector<std::string>{"t (s)", "out (mV)"}));
}

} // namespace
