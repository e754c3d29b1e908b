// Runs workers as child processes and judges how each one ended: a crash, a
// sanitizer's report or a hang is recorded with its (seed, index) and the
// call that caused it, and the campaign goes on with the next seed. Also
// reduces a faulting run to the few calls that cause it, and replays the
// table of known faults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct CampaignOptions {
    std::string self;             // this program, to start workers
    uint64_t firstSeed = 1;
    int seeds = 0;                // random seeds after the first
    std::vector<uint64_t> seedList;  // and these random seeds
    long calls = 20000;           // calls per random seed
    bool sweep = false;           // seed 0, in chunks
    long sweepChunk = 5000;
    int workers = 2;
    int seconds = 0;              // time budget (0: none)
    long totalCalls = 0;          // call budget (0: none)
    std::string table;            // known faults, not called
    std::string out;              // logs, faults and the report
    bool minimise = false;        // reduce each new fault to its few calls
    bool failOnFault = false;     // exit status 1 when a fault was found
    bool wrongTargets = false;    // also exposers of one class over a QObject of another
};

int RunCampaign(const CampaignOptions& options);

// Reduces the calls of a log whose last call faulted; writes the repro.
int Minimise(const std::string& self, const std::string& log, const std::string& table, int workers);

// The figures of a campaign's folder from its logs (also of a stopped one).
int Summarise(const std::string& out, const std::string& table);

// Replays every row of the table; tells which still fault.
int CheckTable(const std::string& self, const std::string& table);

}  // namespace fuzz
