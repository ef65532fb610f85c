// The file the attribute benchmarks walk: in the folder VELMORA_BENCH_DIR
// names, its main stream "main", and `count` extended attributes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <benchmark/benchmark.h>

namespace enumbench {

struct AttributeFile {
    std::string_view suite;    // the scripts/bench.sh suite that sets the folder
    std::string_view fileName; // in that folder
    std::string_view prefix;   // attribute i is prefix + "s<i>" + suffix
    std::string_view suffix;
    std::string_view value;    // each attribute's value
    std::string_view needs;    // what the folder must be, for the error
};

// Makes the file; throws std::runtime_error with the reason when it cannot.
std::string MakeAttributeFile(const AttributeFile& how, int count);

// The bare calls any lister of such streams makes: a stat for the main
// stream, one listxattr into `names`, and `perStream(name)` (true when it
// found the stream) for each attribute under `prefix`. Returns the streams
// found, the main stream included.
template <typename PerStream>
int BareAttributeCalls(const std::string& file, std::string_view prefix, std::vector<char>& names,
                       PerStream perStream)
{
    struct stat st {};
    int count = ::stat(file.c_str(), &st) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(st.st_size);
    const ssize_t size = ::listxattr(file.c_str(), names.data(), names.size());
    for (ssize_t begin = 0; begin < size;) {
        const char* name = names.data() + begin;
        const std::string_view attribute(name);
        if (attribute.starts_with(prefix))
            count += perStream(name) ? 1 : 0;
        begin += static_cast<ssize_t>(attribute.size()) + 1;
    }
    return count;
}

} // namespace enumbench
