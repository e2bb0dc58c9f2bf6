// Writes one of the benchmarks' command texts to standard output, for the scripts that
// feed a big command to the CLI:
//   bench-command BYTES [distinct|repeated]   the realistic command of that size
//   bench-command volumes COUNT               COUNT distinct -v options on one line
//   bench-command units BYTES                 lines of distinct -p, -v, --log-opt and -e
//   bench-command ports COUNT                 COUNT distinct -p options, one a line
//   bench-command readme BYTES                a README of prose and fenced blocks

#include "command_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: bench-command BYTES [distinct|repeated]\n"
                   "       bench-command volumes|ports COUNT\n"
                   "       bench-command units|readme BYTES\n",
                   stderr);
        return 2;
    }
    std::string text;
    const std::string_view shape = argv[1];
    const auto number = [&] { return static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)); };
    if (shape == "volumes" && argc == 3) {
        text = bench::volumes_command(number());
    } else if (shape == "units" && argc == 3) {
        text = bench::option_units_command(number());
    } else if (shape == "ports" && argc == 3) {
        text = bench::ports_command(number());
    } else if (shape == "readme" && argc == 3) {
        text = bench::readme_document(number());
    } else {
        const auto bytes = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
        const bool repeated = argc == 3 && std::string_view(argv[2]) == "repeated";
        text = bench::realistic_command(bytes, repeated ? bench::Values::Repeated : bench::Values::Distinct);
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
