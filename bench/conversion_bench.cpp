// Throughput of the conversion next to its floor, and how it scales with the number of
// options. Run through scripts/bench, which asks for repetitions in random interleaving
// and reports medians.

#include "command_text.h"
#include "converter.h"
#include "token_floor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

struct Size
{
    const char* name;
    std::size_t bytes;
};

constexpr Size sizes[] = {
    {"1KB", std::size_t{1} << 10}, {"1MB", std::size_t{1} << 20}, {"64MB", std::size_t{64} << 20}};

// Built once per text and kept: the 64 MB texts take a while to make.
const std::string& text_for(bench::Values values, std::size_t bytes)
{
    static std::map<std::pair<bench::Values, std::size_t>, std::string> texts;
    auto [it, inserted] = texts.try_emplace({values, bytes});
    if (inserted) {
        it->second = bench::realistic_command(bytes, values);
    }
    return it->second;
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the Convert action asks of the library: the compose text, then the instructions
// around it. The copy of the input is made outside the clock, as a caller that owns its
// buffer moves it in.
void convert(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        std::string input = text;
        const auto start = Clock::now();
        try {
            std::string compose = conversion::parse_docker_run(std::move(input));
            std::string instructions = conversion::generate_instructions(compose);
            benchmark::DoNotOptimize(compose.data());
            benchmark::DoNotOptimize(instructions.data());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        state.SetIterationTime(seconds_since(start));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// The conversion with its floor timed right before it on the same text, iteration by
// iteration. This machine's speed changes by up to two times over minutes; a floor
// measured in the same instant as the conversion it is compared with cancels that out.
// Counters (per repetition): floor_seconds, the floor's time per iteration, and
// vs_floor, the conversion's throughput over the floor's.
void convert_next_to_floor(benchmark::State& state, const std::string& text)
{
    double floor_seconds = 0;
    double conversion_seconds = 0;
    for (auto _ : state) {
        std::string input = text;
        auto start = Clock::now();
        bench::TokenCount count = bench::split_at_white_space(text);
        benchmark::DoNotOptimize(count);
        floor_seconds += seconds_since(start);

        start = Clock::now();
        try {
            std::string compose = conversion::parse_docker_run(std::move(input));
            std::string instructions = conversion::generate_instructions(compose);
            benchmark::DoNotOptimize(compose.data());
            benchmark::DoNotOptimize(instructions.data());
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        const double seconds = seconds_since(start);
        conversion_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["floor_seconds"] = benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
    state.counters["vs_floor"] = conversion_seconds > 0 ? floor_seconds / conversion_seconds : 0;
}

void register_throughput()
{
    for (const auto values : {bench::Values::Distinct, bench::Values::Repeated}) {
        const std::string variant = values == bench::Values::Distinct ? "distinct" : "repeated";
        for (const Size& size : sizes) {
            const auto unit = size.bytes >= (std::size_t{1} << 20) ? benchmark::kMillisecond : benchmark::kMicrosecond;
            benchmark::RegisterBenchmark(
                ("conversion/" + variant + "/" + size.name).c_str(),
                [=](benchmark::State& state) { convert_next_to_floor(state, text_for(values, size.bytes)); })
                ->UseManualTime()
                ->Unit(unit);
        }
    }
}

// The same kind of option 10,000 and 100,000 times: a linear conversion takes ten times as
// long for the second (scripts/bench compares the time per option).
void register_scaling()
{
    struct Shape
    {
        const char* name;
        std::string (*make)(std::size_t);
    };
    const Shape shapes[] = {
        {"log_opt_distinct_keys", [](std::size_t n) { return bench::log_option_command(n); }},
        {"publish_repeated", [](std::size_t n) { return bench::port_command(n, bench::Values::Repeated); }},
        {"publish_distinct", [](std::size_t n) { return bench::port_command(n, bench::Values::Distinct); }},
    };
    for (const Shape& shape : shapes) {
        for (const std::size_t count : {std::size_t{10'000}, std::size_t{100'000}}) {
            const std::string name = std::string("scaling/") + shape.name + "/" + std::to_string(count);
            auto text = std::make_shared<const std::string>(shape.make(count));
            benchmark::RegisterBenchmark(name.c_str(), [text](benchmark::State& state) { convert(state, *text); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    register_throughput();
    register_scaling();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
