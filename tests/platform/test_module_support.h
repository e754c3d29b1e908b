// Helpers for the tests that load the fixture plug-in.
#pragma once

#include <windows.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

inline std::string Path() { return WINPLAT_FIXTURE_MODULE; }
inline std::u16string WidePath()
{
    const std::string p = Path();
    return std::u16string(p.begin(), p.end());  // build paths are ASCII
}
inline std::string BaseName()
{
    const std::string p = Path();
    return p.substr(p.rfind('/') + 1);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points the fixture's log at a fresh file for the lifetime of the object.
class Log {
public:
    Log()
    {
        char name[] = "/tmp/winplat-fixture-log-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        setenv("WINPLAT_FIXTURE_LOG", path_.c_str(), 1);
    }
    ~Log()
    {
        unsetenv("WINPLAT_FIXTURE_LOG");
        std::remove(path_.c_str());
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(path_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    std::string path_;
};

}  // namespace fixture
