// kvqt_fuzz: the project's fuzzer of the wrapper members.
//
//   kvqt_fuzz campaign [--seed S] [--seeds N] [--seed-list A,B,..] [--calls C] [--sweep]
//                      [--workers W] [--seconds T] [--total-calls N] [--table FILE]
//                      [--out DIR] [--minimise] [--fail-on-fault] [--wrong-targets]
//       runs the sweep (seed 0) and/or N random seeds from S (and the listed ones), C calls each, in
//       W worker processes; records every crash, sanitizer report and hang
//       with its (seed, index), and every failure whose words name another
//       member than the one called (wrong-source), and goes on; writes DIR/report.txt and
//       DIR/faults.txt (and, with --minimise, DIR/job-*/minimise/repro.txt);
//       --wrong-targets also calls members on exposers of one class made over
//       a QObject of another (the host's mistake, left out by default).
//   kvqt_fuzz replay FILE            the calls of FILE, one per line ("-": stdin)
//   kvqt_fuzz replay --seed S --to I calls 0..I of seed S, each with its HRESULT
//                                    (seed 0: the sweep; --table as the campaign had it)
//   kvqt_fuzz minimise LOG           reduces the calls of a worker's log whose
//                                    last call faulted to the few that cause it
//   kvqt_fuzz check-table [FILE]     replays every row of the known faults
//   kvqt_fuzz report DIR [FILE]      a campaign's figures from its folder's logs
//   kvqt_fuzz scene                  the labels of the scene's objects
//   kvqt_fuzz run ...                one worker (what the campaign starts)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz_supervisor.h"
#include "fuzz_table.h"
#include "fuzz_worker.h"

namespace {

std::string Self()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string("kvqt_fuzz");
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: kvqt_fuzz campaign|replay|minimise|check-table|report|scene|run [options]\n"
                 "  (see the head of tests/fuzz/fuzz_main.cpp)\n");
    return 2;
}

struct Args {
    std::vector<std::string> words;
    size_t at = 0;
    bool More() const { return at < words.size(); }
    std::string Next() { return at < words.size() ? words[at++] : std::string(); }
};

}  // namespace

int main(int argc, char** argv)
{
    Args args;
    for (int i = 1; i < argc; ++i) args.words.push_back(argv[i]);
    if (!args.More()) return Usage();
    const std::string command = args.Next();
    std::string table = KVQT_FUZZ_TABLE;

    if (command == "campaign") {
        fuzz::CampaignOptions o;
        o.self = Self();
        while (args.More()) {
            const std::string a = args.Next();
            if (a == "--seed") o.firstSeed = std::strtoull(args.Next().c_str(), nullptr, 10);
            else if (a == "--seeds") o.seeds = std::atoi(args.Next().c_str());
            else if (a == "--seed-list") {
                const std::string list = args.Next();
                for (const char* at = list.c_str(); *at;) {
                    char* end = nullptr;
                    o.seedList.push_back(std::strtoull(at, &end, 10));
                    at = *end == ',' ? end + 1 : end;
                    if (end == at && *at) return Usage();
                }
            }
            else if (a == "--calls") o.calls = std::atol(args.Next().c_str());
            else if (a == "--sweep") o.sweep = true;
            else if (a == "--sweep-chunk") o.sweepChunk = std::atol(args.Next().c_str());
            else if (a == "--workers") o.workers = std::atoi(args.Next().c_str());
            else if (a == "--seconds") o.seconds = std::atoi(args.Next().c_str());
            else if (a == "--total-calls") o.totalCalls = std::atol(args.Next().c_str());
            else if (a == "--table") table = args.Next();
            else if (a == "--out") o.out = args.Next();
            else if (a == "--minimise") o.minimise = true;
            else if (a == "--fail-on-fault") o.failOnFault = true;
            else if (a == "--wrong-targets") o.wrongTargets = true;
            else return Usage();
        }
        o.table = table;
        return fuzz::RunCampaign(o);
    }
    if (command == "minimise") {
        const std::string log = args.Next();
        int workers = 2;
        while (args.More()) {
            const std::string a = args.Next();
            if (a == "--workers") workers = std::atoi(args.Next().c_str());
            else if (a == "--table") table = args.Next();
        }
        return log.empty() ? Usage() : fuzz::Minimise(Self(), log, table, workers);
    }
    if (command == "report") {
        const std::string out = args.Next();
        if (args.More()) table = args.Next();
        return out.empty() ? Usage() : fuzz::Summarise(out, table);
    }
    if (command == "check-table") {
        if (args.More()) table = args.Next();
        return fuzz::CheckTable(Self(), table);
    }

    // The commands that run calls in this process.
    fuzz::WorkerOptions w;
    bool useTable = true;
    if (command == "replay") {
        w.verbose = true;
        useTable = false;
        std::string file;
        long to = -1;
        while (args.More()) {
            const std::string a = args.Next();
            if (a == "--seed") w.seed = std::strtoull(args.Next().c_str(), nullptr, 10);
            else if (a == "--to") to = std::atol(args.Next().c_str());
            else if (a == "--log") w.log = args.Next();
            else if (a == "--verbose") w.verbose = true;
            else if (a == "--table") table = args.Next();
            else file = a;
        }
        if (to >= 0) {
            // The seed's calls as the campaign made them: without the table's members.
            useTable = true;
            w.from = 0;
            w.calls = to + 1;
        } else {
            std::ifstream in(file == "-" ? "/dev/stdin" : file);
            std::string line;
            while (std::getline(in, line))
                if (!line.empty() && line[0] != '#') w.replay.push_back(line);
            if (w.replay.empty()) return Usage();
        }
    } else if (command == "run" || command == "sweep-size" || command == "scene") {
        w.countSweep = command == "sweep-size";
        w.listScene = command == "scene";
        while (args.More()) {
            const std::string a = args.Next();
            if (a == "--seed") w.seed = std::strtoull(args.Next().c_str(), nullptr, 10);
            else if (a == "--from") w.from = std::atol(args.Next().c_str());
            else if (a == "--calls") w.calls = std::atol(args.Next().c_str());
            else if (a == "--log") w.log = args.Next();
            else if (a == "--table") table = args.Next();
            else if (a == "--until") w.untilWallMs = std::atoll(args.Next().c_str());
            else if (a == "--verbose") w.verbose = true;
            else if (a == "--wrong-targets") w.wrongTargets = true;
            else return Usage();
        }
    } else {
        return Usage();
    }
    if (useTable && !table.empty()) w.avoid = fuzz::Avoided(fuzz::ReadTable(table));
    return fuzz::RunWorker(w);
}
