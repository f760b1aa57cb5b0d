// main() of the window test executables: runs the test class registered by the file named by
// the first argument (see gui_test_registry.h); the other arguments go to QTest.

#include "gui_test_registry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<std::string, guitest::RunFunction>& registry()
{
    static std::map<std::string, guitest::RunFunction> classes;
    return classes;
}

std::vector<std::string>& duplicates()
{
    static std::vector<std::string> names;
    return names;
}

std::string baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void listClasses(std::FILE* out)
{
    for (const auto& entry : registry())
        std::fprintf(out, "  %s\n", entry.first.c_str());
}

} // namespace

bool guitest::registerTestClass(const char* sourceFile, RunFunction run)
{
    const std::string name = baseName(sourceFile);
    if (!registry().emplace(name, run).second)
        duplicates().push_back(name);
    return true;
}

int main(int argc, char** argv)
{
    if (!duplicates().empty()) {
        for (const auto& name : duplicates())
            std::fprintf(
                stderr, "%s: more than one test class in %s (one QTEST_MAIN per file)\n", argv[0], name.c_str());
        return 2;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <test file name> [QTest options]\ntest files:\n", argv[0]);
        listClasses(stderr);
        return argc >= 2 && std::strcmp(argv[1], "--list") == 0 ? 0 : 2;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "%s: no test file named %s; test files:\n", argv[0], argv[1]);
        listClasses(stderr);
        return 2;
    }
    // QTest sees the program name and the options after the file name.
    std::vector<char*> args { argv[0] };
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    return found->second(int(args.size()) - 1, args.data());
}
