/*
 * Turns measured case results into a fixed-width text table on a stream and into a JSON file, and
 * gathers the machine details printed with them. printHeader writes the caveats and column
 * heading, printRow writes one line per CaseResult in the same column order and widths, and
 * printSummary writes the extremes over all rows; they are meant for the same stream in that
 * order. describeMachine records the load average at the start, and the caller fills loadAfter
 * before printSummary and writeJson read it. jsonString and jsonNumber escape the text fields and
 * format the floating-point fields of the JSON.
 */
#include "bench/selvarine/BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace bench {

namespace {

// Formats one double with a printf pattern into a 64-byte buffer; snprintf truncates rather than
// overruns, and the patterns used here give short fixed-precision numbers.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Column widths shared by printHeader and printRow so that heading and rows line up; the label
// column is left-aligned, all others right-aligned.
constexpr int kLabelWidth = 21;
constexpr int kBlockWidth = 15;

// Renders a cost spread as p99.9 and worst, both fractions of the block's real-time budget, e.g.
// p999 0.1234 and worst 0.4567 give "0.123/0.457".
std::string spreadText(const CostSpread& spread)
{
    return format("%.3f", spread.p999) + "/" + format("%.3f", spread.worst);
}

} // namespace

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Six significant digits in %g style: 44100 gives "44100", 0.0001234567 gives "0.000123457", and
// 1234567 gives "1.23457e+06".
std::string jsonNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Keeps the first three whitespace-separated fields of /proc/loadavg (the 1, 5 and 15 minute
// averages); if the file is missing or any field cannot be read, the stream fails and "unknown" is
// returned.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string a, b, c;
    file >> a >> b >> c;
    return file ? a + " " + b + " " + c : std::string("unknown");
}

// Takes the first "model name" line of /proc/cpuinfo and keeps what follows ": ", e.g. "model
// name\t: X" gives "X". A line without a colon is kept whole, and no match or an unreadable file
// gives "unknown". hardware_concurrency can return 0 when the count cannot be determined, and that
// 0 is stored as it is.
MachineNote describeMachine()
{
    MachineNote note;
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            note.cpuModel = colon == std::string::npos ? line : line.substr(colon + 2);
            break;
        }
    }
    if (note.cpuModel.empty())
        note.cpuModel = "unknown";
    note.cores = int(std::thread::hardware_concurrency());
    note.loadBefore = loadAverage();
    return note;
}

void printHeader(std::ostream& out, const MachineNote& note, const BenchOptions& options)
{
    out << "selvarine-bench: " << note.pluginPath << "\n"
        << "CPU: " << note.cpuModel << ", " << note.cores << " processors; load average at start " << note.loadBefore
        << "\n"
        << "The machine may be shared with other work: worst-block figures include whatever else ran.\n"
        << "RTF = seconds of audio per second of thread CPU time (one thread, 512-frame calls, "
        << options.rtfSeconds << " s of audio); ns/smp = CPU ns per host frame.\n"
        << "N wall / N cpu = cost of one N-frame process call as a fraction of N/rate, p99.9/worst over "
        << options.blockSeconds << " s of audio;\n"
        << "  wall = steady_clock (includes preemption by other work), cpu = thread CPU time.\n"
        << "Writer actions, median ms of " << options.repeats
        << ": prog = program change, cab = \"Mic 1 Pos\" cabinet rebuild, chunk = single-program chunk,\n"
        << "  +ir = the same chunk naming a 4096-frame 44.1 kHz stereo WAV file as its user response\n"
        << "  (read, converted to the case's rate unless it is 44.1 kHz, and loaded into the convolvers).\n"
        << "32-bit processReplacing, the demo guitar DI on both inputs.\n\n";
    // The heading is built in its own stringstream so the width and alignment flags set here do
    // not stick to the caller's stream. Width applies only to the next insertion, which is why it
    // is set again before each column.
    std::ostringstream heading;
    heading.setf(std::ios::left);
    heading.width(kLabelWidth);
    heading << "case";
    // Setting right within adjustfield clears the left flag, so every column after the label is
    // right-aligned.
    heading.setf(std::ios::right, std::ios::adjustfield);
    heading.width(8);
    heading << "RTF";
    heading.width(8);
    heading << "ns/smp";
    // One wall and one cpu column per block size, in options.blockSizes order; printRow relies on
    // result.blocks being in this same order.
    for (int blockSize : options.blockSizes)
        for (const char* clock : {" wall", " cpu"}) {
            heading.width(kBlockWidth);
            heading << std::to_string(blockSize) + clock;
        }
    // Action columns in the order printRow emits programChange, cabinetRebuild, chunkLoad and
    // responseLoad.
    for (const char* name : {"prog", "cab", "chunk", "+ir"}) {
        heading.width(8);
        heading << name;
    }
    out << heading.str() << "\n";
}

// Same widths and flags as printHeader. RTF and ns/smp are shown with one decimal, each block as
// p99.9/worst, and each action as its median in milliseconds.
void printRow(std::ostream& out, const CaseResult& result)
{
    std::ostringstream row;
    row.setf(std::ios::left);
    row.width(kLabelWidth);
    row << result.benchCase.label();
    row.setf(std::ios::right, std::ios::adjustfield);
    row.width(8);
    row << format("%.1f", result.realTimeFactor);
    row.width(8);
    row << format("%.1f", result.nsPerSample);
    for (const BlockCost& block : result.blocks) {
        row.width(kBlockWidth);
        row << spreadText(block.wall);
        row.width(kBlockWidth);
        row << spreadText(block.cpu);
    }
    for (const ActionCost* action :
         {&result.programChange, &result.cabinetRebuild, &result.chunkLoad, &result.responseLoad}) {
        row.width(8);
        // Medians are in seconds; multiplying by 1e3 gives ms, e.g. 0.0042 s shows as "4.20".
        row << format("%.2f", 1e3 * action->median);
    }
    // endl flushes, so each row appears as soon as its case is measured rather than when the run
    // ends.
    out << row.str() << std::endl;
}

void printSummary(std::ostream& out, const std::vector<CaseResult>& results, const MachineNote& note)
{
    // With no rows there is nothing to rank; the dereferences of min_element and max_element below
    // need a non-empty vector.
    if (results.empty())
        return;
    auto byRtf = [](const CaseResult& a, const CaseResult& b) { return a.realTimeFactor < b.realTimeFactor; };
    // On ties min_element and max_element each return the first matching row in run order.
    const CaseResult& slowest = *std::min_element(results.begin(), results.end(), byRtf);
    const CaseResult& fastest = *std::max_element(results.begin(), results.end(), byRtf);
    out << "\nReal-time factor " << format("%.1f", slowest.realTimeFactor) << " (" << slowest.benchCase.label()
        << ") .. " << format("%.1f", fastest.realTimeFactor) << " (" << fastest.benchCase.label() << ")\n";
    // Block sizes are taken by position from the first row, so every row must hold the same block
    // sizes in the same order, as it does when every case is measured with one options.blockSizes.
    for (std::size_t b = 0; b < results.front().blocks.size(); ++b) {
        for (bool wallClock : {true, false}) {
            auto spread = [&](const CaseResult& r) -> const CostSpread& {
                return wallClock ? r.blocks[b].wall : r.blocks[b].cpu;
            };
            const CaseResult* worstCase = &results.front();
            const CaseResult* worstP999 = &results.front();
            // The strict comparisons keep the earliest row on ties; worst single call and highest
            // p99.9 are tracked separately and can come from different cases.
            for (const CaseResult& r : results) {
                if (spread(r).worst > spread(*worstCase).worst)
                    worstCase = &r;
                if (spread(r).p999 > spread(*worstP999).p999)
                    worstP999 = &r;
            }
            // "cpu " carries a trailing space so that its lines align with the "wall" lines.
            out << results.front().blocks[b].blockSize << "-frame blocks, " << (wallClock ? "wall" : "cpu ")
                << ": highest p99.9 " << format("%.3f", spread(*worstP999).p999) << " of the budget ("
                << worstP999->benchCase.label() << "), worst call " << format("%.3f", spread(*worstCase).worst)
                << " (" << worstCase->benchCase.label() << ")\n";
        }
    }
    out << "Load average at end " << note.loadAfter << "\n";
}

// Writes the JSON by hand with fixed indentation; integers (cores, repeats, program, cab mode,
// block size, call count) are streamed directly, and doubles go through jsonNumber.
bool writeJson(const std::string& path, const std::vector<CaseResult>& results, const MachineNote& note,
               const BenchOptions& options)
{
    std::ofstream out(path);
    // Opening failures are reported through the false return rather than a partial file.
    if (!out)
        return false;
    out << "{\n"
        << "  \"plugin\": " << jsonString(note.pluginPath) << ",\n"
        << "  \"command\": " << jsonString(note.commandLine) << ",\n"
        << "  \"cpu\": " << jsonString(note.cpuModel) << ",\n"
        << "  \"processors\": " << note.cores << ",\n"
        << "  \"load_average_start\": " << jsonString(note.loadBefore) << ",\n"
        << "  \"load_average_end\": " << jsonString(note.loadAfter) << ",\n"
        << "  \"shared_machine_note\": \"the machine may be shared; worst-block figures include other work\",\n"
        << "  \"rtf_seconds\": " << jsonNumber(options.rtfSeconds) << ",\n"
        << "  \"block_seconds\": " << jsonNumber(options.blockSeconds) << ",\n"
        << "  \"repeats\": " << options.repeats << ",\n"
        << "  \"cases\": [\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const CaseResult& r = results[i];
        out << "    {\"program\": " << r.benchCase.program << ", \"rate\": " << jsonNumber(r.benchCase.rate)
            << ", \"high_res\": " << (r.benchCase.highRes ? "true" : "false") << ", \"cab_type\": " << r.benchCase.cabMode
            << ",\n     \"real_time_factor\": " << jsonNumber(r.realTimeFactor)
            << ", \"ns_per_sample\": " << jsonNumber(r.nsPerSample) << ",\n     \"blocks\": [";
        for (std::size_t b = 0; b < r.blocks.size(); ++b) {
            const BlockCost& block = r.blocks[b];
            auto spread = [](const CostSpread& s) {
                return "{\"mean\": " + jsonNumber(s.mean) + ", \"p99_9\": " + jsonNumber(s.p999) +
                       ", \"worst\": " + jsonNumber(s.worst) + "}";
            };
            // Every block after the first is preceded by a comma and a newline, so the array has
            // no trailing comma.
            out << (b ? ",\n       " : "") << "{\"size\": " << block.blockSize << ", \"calls\": " << block.calls
                << ", \"wall\": " << spread(block.wall) << ", \"cpu\": " << spread(block.cpu) << "}";
        }
        // Action times stay in seconds here (the keys end in _s), unlike the millisecond columns
        // of the text table.
        out << "],\n     \"program_change_s\": {\"median\": " << jsonNumber(r.programChange.median)
            << ", \"worst\": " << jsonNumber(r.programChange.worst) << "}"
            << ", \"cabinet_rebuild_s\": {\"median\": " << jsonNumber(r.cabinetRebuild.median)
            << ", \"worst\": " << jsonNumber(r.cabinetRebuild.worst) << "}"
            << ",\n     \"chunk_load_s\": {\"median\": " << jsonNumber(r.chunkLoad.median)
            << ", \"worst\": " << jsonNumber(r.chunkLoad.worst) << "}"
            << ", \"response_load_s\": {\"median\": " << jsonNumber(r.responseLoad.median)
            << ", \"worst\": " << jsonNumber(r.responseLoad.worst) << "}}" << (i + 1 < results.size() ? "," : "")
            << "\n";
    }
    out << "  ]\n}\n";
    // The stream state after the final write reports any write failure during the whole output,
    // not only the open.
    return bool(out);
}

} // namespace bench
