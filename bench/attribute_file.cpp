/*
 * Writes the main stream and closes it, then sets the attributes by path, one setxattr call each;
 * the first call that fails throws and leaves the file as far as it got.
 */
#include "bench/attribute_file.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/xattr.h>

namespace enumbench {

std::string MakeAttributeFile(const AttributeFile& how, int count)
{
    const char* dir = std::getenv("VELMORA_BENCH_DIR");
    // An empty value counts as unset, since the path would otherwise start at the root folder.
    if (!dir || !*dir)
        throw std::runtime_error("VELMORA_BENCH_DIR is not set (run through scripts/bench.sh "
                                 + std::string(how.suite) + ")");
    const std::string file = std::string(dir) + "/" + std::string(how.fileName);
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        throw std::runtime_error("cannot create " + file);
    std::fputs("main", out);
    std::fclose(out);
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string(how.prefix) + "s" + std::to_string(i) + std::string(how.suffix);
        // Flag 0 creates the attribute or replaces one of the same name, so names left by an
        // earlier run do not make the call fail.
        if (::setxattr(file.c_str(), name.c_str(), how.value.data(), how.value.size(), 0) < 0)
            throw std::runtime_error("cannot set " + name + " on " + file + " (" + std::string(how.needs)
                                     + " is needed)");
    }
    return file;
}

} // namespace enumbench
