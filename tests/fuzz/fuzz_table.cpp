/*
 * Turns the text of the known-fault table into rows and rows back into text. Split serves both
 * levels, tabs between cells and " ; " between the calls of a repro, and FormatRow joins with the
 * same separators, so a row survives the round trip. Avoided keeps just the member names, which
 * the worker's loop looks up.
 */
#include "fuzz_table.h"

#include <cstdio>
#include <fstream>

namespace fuzz {
namespace {

// Keeps empty pieces, so "a\t\tb" gives three cells and an empty text gives one empty piece, never
// none.
std::vector<std::string> Split(const std::string& text, const std::string& by)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(by, at);
        out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + by.size();
    }
    return out;
}

}  // namespace

std::vector<KnownFault> ReadTable(const std::string& path)
{
    std::vector<KnownFault> rows;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = Split(line, "\t");
        // An empty repro cell still counts as the fourth cell.
        if (cells.size() != 4 || cells[0].empty()) {
            std::fprintf(stderr, "%s:%d: not a row of four tab-separated cells\n", path.c_str(), number);
            continue;
        }
        rows.push_back({cells[0], cells[1], cells[2], Split(cells[3], " ; ")});
    }
    return rows;
}

std::string FormatRow(const KnownFault& f)
{
    std::string repro;
    for (const std::string& call : f.repro) repro += (repro.empty() ? "" : " ; ") + call;
    return f.member + "\t" + f.kind + "\t" + f.outcome + "\t" + repro;
}

std::set<std::string> Avoided(const std::vector<KnownFault>& table)
{
    std::set<std::string> out;
    for (const KnownFault& f : table) out.insert(f.member);
    return out;
}

}  // namespace fuzz
