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

#if defined(__unix__)
#include <sys/resource.h>
#endif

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

// The page faults this process has taken so far (0 where the system does not say). Fresh
// memory costs one at its first touch of every page, which on virtual machines can cost
// more than the work done on it; the floor takes none.
long page_faults()
{
#if defined(__unix__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
#else
    return 0;
#endif
}

struct Timed
{
    double seconds = 0;
    long page_faults = 0;
};

// Below this size a conversion's page faults are not counted: the system calls that count
// them, though made off the clock, leave the caches and branch predictors colder for the
// few microseconds a small conversion takes, and make it measurably slower.
constexpr std::size_t count_faults_from = std::size_t{1} << 20;

// What the Convert action asks of the library: the compose text, then the instructions
// around it; returns the seconds it took and, for a big text, the page faults it took. The
// copy of the input is made outside the clock, as a caller that owns its buffer moves it
// in. Throws what the conversion throws.
Timed timed_conversion(const std::string& text)
{
    std::string input = text;
    const bool count_faults = text.size() >= count_faults_from;
    const long faults_before = count_faults ? page_faults() : 0;
    const auto start = Clock::now();
    {
        std::string compose = conversion::parse_docker_run(std::move(input));
        std::string instructions = conversion::generate_instructions(compose);
        benchmark::DoNotOptimize(compose.data());
        benchmark::DoNotOptimize(instructions.data());
    }
    const double seconds = seconds_since(start);
    return {seconds, count_faults ? page_faults() - faults_before : 0};
}

// The conversion with its floor timed right before it on the same text, iteration by
// iteration. This machine's speed changes by up to two times over minutes; a floor
// measured in the same instant as the conversion it is compared with cancels that out.
// Counters (per repetition): floor_seconds, the floor's time per iteration; vs_floor, the
// conversion's throughput over the floor's; page_faults, the conversion's per iteration.
void convert_next_to_floor(benchmark::State& state, const std::string& text)
{
    double floor_seconds = 0;
    double conversion_seconds = 0;
    double faults = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bench::TokenCount count = bench::split_at_white_space(text);
        benchmark::DoNotOptimize(count);
        floor_seconds += seconds_since(start);
        try {
            const Timed conversion = timed_conversion(text);
            conversion_seconds += conversion.seconds;
            faults += static_cast<double>(conversion.page_faults);
            state.SetIterationTime(conversion.seconds);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["floor_seconds"] = benchmark::Counter(floor_seconds, benchmark::Counter::kAvgIterations);
    state.counters["vs_floor"] = conversion_seconds > 0 ? floor_seconds / conversion_seconds : 0;
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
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

// The same kind of option 10,000 and 100,000 times, converted one right after the other
// in every iteration: a linear conversion takes the same time per option for both.
// Counters (per repetition): small_seconds, the 10,000 conversion's time per iteration,
// and per_option_ratio, the time per option at 100,000 over that at 10,000.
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
    constexpr double small_count = 10'000;
    constexpr double big_count = 100'000;
    for (const Shape& shape : shapes) {
        auto small = std::make_shared<const std::string>(shape.make(10'000));
        auto big = std::make_shared<const std::string>(shape.make(100'000));
        benchmark::RegisterBenchmark(
            (std::string("scaling/") + shape.name).c_str(),
            [small, big](benchmark::State& state) {
                double small_seconds = 0;
                double big_seconds = 0;
                for (auto _ : state) {
                    try {
                        small_seconds += timed_conversion(*small).seconds;
                        const double seconds = timed_conversion(*big).seconds;
                        big_seconds += seconds;
                        state.SetIterationTime(seconds);
                    } catch (const std::exception& error) {
                        state.SkipWithError(error.what());
                        break;
                    }
                }
                state.counters["small_seconds"] = benchmark::Counter(small_seconds, benchmark::Counter::kAvgIterations);
                state.counters["per_option_ratio"] =
                    small_seconds > 0 ? (big_seconds / big_count) / (small_seconds / small_count) : 0;
            })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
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
