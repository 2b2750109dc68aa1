/*
 * Runs the program a second time with a large-page request in its environment. The decision rests
 * on three inputs gathered first: the current variable, the kernel's text and the size of the
 * files named. The saved variable also marks the second run, so it is looked at before anything
 * else; without that check the program would go on starting itself.
 */
#include "LargePages.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Tunables = "GLIBC_TUNABLES";
constexpr std::string_view Request = "glibc.malloc.hugetlb=1";
// Set for the second run only: what GLIBC_TUNABLES was, after '=', or empty
// when it was unset.
constexpr const char* Given = "CLAVORIUM_TUNABLES_GIVEN";

// A file that cannot be read gives an empty text, which leads to no second start.
std::string KernelSetting()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Arguments that name no regular file, such as options, add nothing.
std::uintmax_t BytesOfFiles(int argc, char** argv)
{
    std::uintmax_t bytes = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat file {};
        if (stat(argv[i], &file) == 0 && S_ISREG(file.st_mode)) {
            bytes += static_cast<std::uintmax_t>(file.st_size);
        }
    }
    return bytes;
}

}  // namespace

std::optional<std::string> LargePageTunables(const char* current, std::string_view kernelSetting,
                                             std::uintmax_t fileBytes)
{
    // "always" gives them already; "never" refuses them.
    if (fileBytes < LargePagesFrom || kernelSetting.find("[madvise]") == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view given = current != nullptr ? current : "";
    if (given.find("glibc.malloc.hugetlb") != std::string_view::npos) {
        return std::nullopt;  // the user's own choice, either way
    }
    // Tunables are separated by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    return given.empty() ? std::string(Request) : std::string(given) + ":" + std::string(Request);
}

void StartWithLargePagesWhenWorthIt(int argc, char** argv)
{
    if (const char* given = std::getenv(Given)) {
        if (*given == '=') {
            setenv(Tunables, given + 1, 1);
        } else {
            unsetenv(Tunables);
        }
        unsetenv(Given);
        return;
    }
    const char* current = std::getenv(Tunables);
    const std::optional<std::string> tunables =
        LargePageTunables(current, KernelSetting(), BytesOfFiles(argc, argv));
    if (!tunables) {
        return;
    }
    // Copied before setenv, which may invalidate the pointer from getenv. The leading '=' tells a
    // variable set to nothing ("=") from an unset one ("").
    const std::string before = current != nullptr ? "=" + std::string(current) : std::string();
    setenv(Given, before.c_str(), 1);
    setenv(Tunables, tunables->c_str(), 1);
    execv("/proc/self/exe", argv);
    // Not started again: this run goes on with the pages it has.
    if (!before.empty()) {
        setenv(Tunables, before.c_str() + 1, 1);
    } else {
        unsetenv(Tunables);
    }
    unsetenv(Given);
}
