#include "compose_cli.h"

#include <iostream>
#include <string_view>
#include <vector>

#ifdef _WIN32
// Platform seam: Windows opens the standard streams in text mode, which would turn every
// line feed into CRLF and could alter the UTF-8 bytes. The converter reads and writes bytes.
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char* argv[])
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return cli::run(args, std::cin, std::cout, std::cerr);
}
