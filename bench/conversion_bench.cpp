// The conversion's speed, as the Convert action asks for it: the compose text, then the
// instructions around it. Two kinds of benchmark:
//  - conversion/one_line: the README's one-line command, for the time a user waits;
//  - conversion/<distinct|repeated>/<1MB|64MB>: big commands, and conversion/readme/<1MB|64MB>:
//    a README of prose and fenced blocks, with the token floor timed on the same text right
//    before every conversion, for the time per byte at both sizes and the throughput next
//    to the floor's.
// Run through scripts/bench, which asks for repetitions and reports medians.

#include "command_text.h"
#include "converter.h"
#include "token_floor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void convert(std::string command)
{
    const std::string compose = conversion::parse_docker_run(std::move(command));
    const std::string instructions = conversion::generate_instructions(compose);
    benchmark::DoNotOptimize(compose.data());
    benchmark::DoNotOptimize(instructions.data());
}

void one_line(benchmark::State& state)
{
    const std::string command(bench::one_line_command);
    for (auto _ : state) {
        try {
            convert(command);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

// The floor and then the conversion on the same text, iteration by iteration: this
// machine's speed drifts over minutes, and a floor measured in the same instant as the
// conversion drifts with it. The copy of the text that the conversion takes is made off
// the clock, as a caller that owns its buffer moves it in. Counters (per repetition):
// text_bytes, the text's size; floor_seconds, the floor's time per iteration; vs_floor, the
// conversion's throughput over the floor's.
void big_text(benchmark::State& state, const std::string& text)
{
    double floor_seconds = 0;
    double conversion_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(bench::split_at_white_space(text));
        floor_seconds += seconds_since(start);

        std::string command = text;
        start = Clock::now();
        try {
            convert(std::move(command));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        const double seconds = seconds_since(start);
        conversion_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["floor_seconds"] = benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
    state.counters["vs_floor"] = conversion_seconds > 0 ? floor_seconds / conversion_seconds : 0;
}

void big_command(benchmark::State& state, bench::Values values, std::size_t bytes)
{
    big_text(state, bench::realistic_command(bytes, values));
}

void readme(benchmark::State& state, std::size_t bytes)
{
    big_text(state, bench::readme_document(bytes));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("conversion/one_line", one_line)->Unit(benchmark::kMicrosecond);
    constexpr std::size_t mib = std::size_t{1} << 20;
    for (const auto values : {bench::Values::Distinct, bench::Values::Repeated}) {
        const std::string variant = values == bench::Values::Distinct ? "distinct" : "repeated";
        for (const std::size_t bytes : {1 * mib, 64 * mib}) {
            const std::string name = "conversion/" + variant + "/" + std::to_string(bytes / mib) + "MB";
            benchmark::RegisterBenchmark(name.c_str(), big_command, values, bytes)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const std::size_t bytes : {1 * mib, 64 * mib}) {
        const std::string name = "conversion/readme/" + std::to_string(bytes / mib) + "MB";
        benchmark::RegisterBenchmark(name.c_str(), readme, bytes)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
